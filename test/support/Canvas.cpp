/*
 * Paints module grids and bar rows into a grey pixel array, then distorts the picture or reads it
 * back. Turned works out the corners that drawTurned passes to the perspective draw, and Picture
 * sizes a canvas for that route. Both draw overloads write only black and leave light modules
 * untouched, so they rely on a light background and invert belongs after them.
 */
#include "Canvas.h"

#include "PerspectiveTransform.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Symbra::Testing {

void Canvas::draw(const BitMatrix& modules, const QuadrilateralF& corners)
{
	const PerspectiveTransform toModule(corners, RectangleQuad(modules.width(), modules.height()));
	if (!toModule.isValid())
		throw std::invalid_argument("Canvas::draw: the corners do not form a convex quadrilateral");
	for (int y = 0; y < height; ++y)
		for (int x = 0; x < width; ++x) {
			// Going from pixel to module leaves no gaps at any tilt. The casts below truncate,
			// which gives the module index only because negative coordinates are ruled out first.
			const PointF m = toModule(PointF(x + 0.5, y + 0.5));
			if (m.x >= 0 && m.y >= 0 && m.x < modules.width() && m.y < modules.height() &&
				modules.get(static_cast<int>(m.x), static_cast<int>(m.y)))
				at(x, y) = 0;
		}
}

void Canvas::drawTurned(const BitMatrix& modules, double cx, double cy, double scale, double degrees)
{
	draw(modules, Turned(modules, cx, cy, scale, degrees));
}

void Canvas::draw(const BitMatrix& modules, int x0, int y0, int module)
{
	// Clipping to the canvas also keeps x - x0 from going negative, so the division rounds down:
	// with x0 = -5 and module 2, pixel 0 shows column 2.
	for (int y = std::max(0, y0); y < std::min(height, y0 + modules.height() * module); ++y)
		for (int x = std::max(0, x0); x < std::min(width, x0 + modules.width() * module); ++x)
			if (modules.get((x - x0) / module, (y - y0) / module)) at(x, y) = 0;
}

void Canvas::drawBars(const RunRow& row, int x0, int y0, int rows)
{
	for (int y = std::max(0, y0); y < std::min(height, y0 + rows); ++y) {
		// x advances outside the canvas too, so runs cut off on the left still shift the later
		// ones.
		int x = x0;
		for (size_t i = 0; i < row.size(); ++i)
			for (int k = 0; k < row[i]; ++k, ++x)
				if (x >= 0 && x < width) at(x, y) = i % 2 ? 0 : 255;
	}
}

void Canvas::paste(const Canvas& src, int x0, int y0)
{
	for (int y = std::max(0, -y0); y < src.height && y0 + y < height; ++y)
		for (int x = std::max(0, -x0); x < src.width && x0 + x < width; ++x) at(x0 + x, y0 + y) = src.at(x, y);
}

void Canvas::invert()
{
	for (auto& p : pixels) p = static_cast<uint8_t>(255 - p);
}

void Canvas::blur()
{
	// Sums read the unchanged pixels and results go to the copy, so no blurred value feeds into
	// its neighbours.
	std::vector<uint8_t> blurred = pixels;
	for (int y = 1; y < height - 1; ++y)
		for (int x = 1; x < width - 1; ++x) {
			int s = 0;
			for (int dy = -1; dy <= 1; ++dy)
				for (int dx = -1; dx <= 1; ++dx) s += at(x + dx, y + dy);
			blurred[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(s / 9);
		}
	pixels = std::move(blurred);
}

void Canvas::addNoise(std::mt19937& rng, double sigma)
{
	std::normal_distribution<double> noise(0, sigma);
	for (auto& p : pixels) p = static_cast<uint8_t>(std::clamp(p + noise(rng), 0.0, 255.0));
}

Canvas Canvas::turned90() const
{
	// The top row becomes the right column: in a 4 x 3 picture (0, 0) goes to (2, 0).
	Canvas out(height, width);
	for (int y = 0; y < height; ++y)
		for (int x = 0; x < width; ++x) out.at(height - 1 - y, x) = at(x, y);
	return out;
}

BitMatrix Canvas::bits(int threshold) const
{
	BitMatrix m(width, height);
	for (int y = 0; y < height; ++y)
		for (int x = 0; x < width; ++x)
			if (at(x, y) < threshold) m.set(x, y);
	return m;
}

QuadrilateralF Turned(const BitMatrix& modules, double cx, double cy, double scale, double degrees)
{
	const double a = degrees * 3.14159265358979 / 180, c = std::cos(a), s = std::sin(a);
	const double hw = modules.width() * scale / 2, hh = modules.height() * scale / 2;
	// As y grows downwards, this turns clockwise on screen: at 90 degrees the top-left corner
	// lands at (cx + hh, cy - hw).
	auto at = [&](double x, double y) { return PointF(cx + x * c - y * s, cy + x * s + y * c); };
	return {at(-hw, -hh), at(hw, -hh), at(hw, hh), at(-hw, hh)};
}

BitMatrix Mirrored(const BitMatrix& modules)
{
	BitMatrix res(modules.width(), modules.height());
	for (int y = 0; y < modules.height(); ++y)
		for (int x = 0; x < modules.width(); ++x)
			if (modules.get(x, y)) res.set(modules.width() - 1 - x, y);
	return res;
}

Canvas Picture(const BitMatrix& modules, double scale, double degrees, int margin)
{
	// The diagonal fits the grid at any angle: 30 x 40 modules at scale 2 give 100 pixels, and
	// margin 40 makes the side 180.
	const double diag = std::hypot(modules.width(), modules.height()) * scale;
	const int size = static_cast<int>(diag) + 2 * margin;
	Canvas img(size, size);
	img.drawTurned(modules, size / 2.0, size / 2.0, scale, degrees);
	return img;
}

} // namespace Symbra::Testing
