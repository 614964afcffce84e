#include "WhiteRectDetector.h"

#include "BitMatrix.h"
#include "BitMatrixCursor.h"
#include "ByteScan.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace Symbra {

namespace {

// Whether the row (horizontal) or column `fixed` holds a black pixel between positions a and b.
bool BorderHasBlack(const BitMatrix& image, int a, int b, int fixed, bool horizontal)
{
	const int size = horizontal ? image.width() : image.height();
	if (fixed < 0 || fixed >= (horizontal ? image.height() : image.width())) return false;
	a = std::max(a, 0);
	b = std::min(b, size - 1);
	if (a > b) return false;
	if (horizontal)
		return FirstNonZero(image.data() + static_cast<ptrdiff_t>(fixed) * image.width() + a, b - a + 1) >= 0;
	const uint8_t* p = image.data() + static_cast<ptrdiff_t>(a) * image.width() + fixed;
	for (int i = a; i <= b; ++i, p += image.width())
		if (*p) return true;
	return false;
}

// The first black pixel on the segment from a towards b (b itself excluded).
std::optional<PointF> FirstBlackOnSegment(const BitMatrix& image, PointF a, PointF b)
{
	BitMatrixCursorF cur(image, a, b - a);
	const int n = static_cast<int>(std::lround(length(b - a) / length(cur.dir)));
	for (int i = 0; i < n; ++i) {
		if (cur.isBlack()) return cur.pos;
		cur.step();
	}
	return std::nullopt;
}

} // namespace

bool DetectWhiteRect(const BitMatrix& image, int startSize, int x, int y, ResultPoint& p0, ResultPoint& p1,
					 ResultPoint& p2, ResultPoint& p3)
{
	const int width = image.width(), height = image.height();
	const int half = startSize / 2;
	int left = x - half, right = x + half, up = y - half, down = y + half;
	if (up < 0 || left < 0 || down >= height || right >= width) return false;

	// Grow each side outward while it touches black; a side that never touched black keeps growing until
	// it does (or leaves the image).
	bool blackRight = false, blackBottom = false, blackLeft = false, blackTop = false;
	bool anyBlack = false;
	// Every round moves a side or stops, so the image size bounds the rounds.
	while (true) {
		bool roundBlack = false;

		while (right < width) {
			if (BorderHasBlack(image, up, down, right, false)) {
				++right;
				blackRight = roundBlack = true;
			} else if (!blackRight) {
				++right;
			} else {
				break;
			}
		}
		while (down < height) {
			if (BorderHasBlack(image, left, right, down, true)) {
				++down;
				blackBottom = roundBlack = true;
			} else if (!blackBottom) {
				++down;
			} else {
				break;
			}
		}
		while (left >= 0) {
			if (BorderHasBlack(image, up, down, left, false)) {
				--left;
				blackLeft = roundBlack = true;
			} else if (!blackLeft) {
				--left;
			} else {
				break;
			}
		}
		while (up >= 0) {
			if (BorderHasBlack(image, left, right, up, true)) {
				--up;
				blackTop = roundBlack = true;
			} else if (!blackTop) {
				--up;
			} else {
				break;
			}
		}

		if (!roundBlack) break;
		anyBlack = true;
	}

	if (!anyBlack || right >= width || down >= height || left < 0 || up < 0) return false;
	const int size = right - left;
	if (size <= 1) return false;

	auto search = [&](auto from, auto to) -> std::optional<PointF> {
		for (int i = 1; i < size; ++i)
			if (auto p = FirstBlackOnSegment(image, from(i), to(i))) return p;
		return std::nullopt;
	};
	const double l = left, r = right, u = up, d = down;
	auto z = search([&](int i) { return PointF(l, d - i); }, [&](int i) { return PointF(l + i, d); });
	if (!z) return false;
	auto t = search([&](int i) { return PointF(l, u + i); }, [&](int i) { return PointF(l + i, u); });
	if (!t) return false;
	auto xp = search([&](int i) { return PointF(r, u + i); }, [&](int i) { return PointF(r - i, u); });
	if (!xp) return false;
	auto yp = search([&](int i) { return PointF(r, d - i); }, [&](int i) { return PointF(r - i, d); });
	if (!yp) return false;

	// Move each point one pixel towards the centre of the region.
	auto pt = [](double px, double py) { return ResultPoint(static_cast<float>(px), static_cast<float>(py)); };
	if (static_cast<float>(yp->x) < static_cast<float>(width) / 2) {
		p0 = pt(t->x - 1.f, t->y + 1.f);
		p1 = pt(z->x + 1.f, z->y + 1.f);
		p2 = pt(xp->x - 1.f, xp->y - 1.f);
		p3 = pt(yp->x + 1.f, yp->y - 1.f);
	} else {
		p0 = pt(t->x + 1.f, t->y + 1.f);
		p1 = pt(z->x + 1.f, z->y - 1.f);
		p2 = pt(xp->x - 1.f, xp->y + 1.f);
		p3 = pt(yp->x - 1.f, yp->y - 1.f);
	}
	return true;
}

bool DetectWhiteRect(const BitMatrix& image, ResultPoint& p0, ResultPoint& p1, ResultPoint& p2, ResultPoint& p3)
{
	return DetectWhiteRect(image, 10, image.width() / 2, image.height() / 2, p0, p1, p2, p3);
}

} // namespace Symbra
