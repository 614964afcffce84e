#include "qrcode/QRMaskUtil.h"

#include <cstdlib>

namespace Symbra::QRCode::MaskUtil {

namespace {

// Dark/light view of a symbol, read along rows (horizontal) or along columns.
class DarkView {
	const TritMatrix& _m;
	bool _horizontal;

public:
	DarkView(const TritMatrix& m, bool horizontal)
		: _m(m)
		, _horizontal(horizontal)
	{
	}
	int lines() const { return _horizontal ? _m.height() : _m.width(); }
	int length() const { return _horizontal ? _m.width() : _m.height(); }
	// Module i of line l; positions outside the symbol are light.
	bool dark(int l, int i) const
	{
		if (i < 0 || i >= length()) return false;
		return (_horizontal ? _m(i, l) : _m(l, i)) == Trit::On;
	}
};

// Every run of five or more equal modules costs its length - 2.
int RunPenalty(const DarkView& v)
{
	int penalty = 0;
	for (int l = 0; l < v.lines(); ++l) {
		int run = 0;
		bool prev = false;
		for (int i = 0; i < v.length(); ++i) {
			bool d = v.dark(l, i);
			if (i > 0 && d == prev) {
				++run;
			} else {
				if (run >= 5) penalty += run - 2;
				run = 1;
				prev = d;
			}
		}
		if (run >= 5) penalty += run - 2;
	}
	return penalty;
}

// 40 for every dark-light-dark-dark-dark-light-dark sequence with four light modules before or after it.
int FinderPatternPenalty(const DarkView& v)
{
	auto lightRun = [&v](int l, int from) {
		for (int i = from; i < from + 4; ++i)
			if (v.dark(l, i)) return false;
		return true;
	};
	int penalty = 0;
	for (int l = 0; l < v.lines(); ++l)
		for (int i = 0; i + 6 < v.length(); ++i)
			if (v.dark(l, i) && !v.dark(l, i + 1) && v.dark(l, i + 2) && v.dark(l, i + 3) && v.dark(l, i + 4) &&
				!v.dark(l, i + 5) && v.dark(l, i + 6) && (lightRun(l, i - 4) || lightRun(l, i + 7)))
				penalty += 40;
	return penalty;
}

} // namespace

int CalculateMaskPenalty(const TritMatrix& matrix)
{
	const int width = matrix.width();
	const int height = matrix.height();
	auto dark = [&matrix](int x, int y) { return matrix(x, y) == Trit::On; };

	DarkView rows(matrix, true), cols(matrix, false);
	int penalty = RunPenalty(rows) + RunPenalty(cols);

	for (int y = 0; y + 1 < height; ++y)
		for (int x = 0; x + 1 < width; ++x) {
			bool d = dark(x, y);
			if (d == dark(x + 1, y) && d == dark(x, y + 1) && d == dark(x + 1, y + 1)) penalty += 3;
		}

	penalty += FinderPatternPenalty(rows) + FinderPatternPenalty(cols);

	const int total = width * height;
	if (total > 0) {
		int darkCount = 0;
		for (Trit t : matrix) darkCount += t == Trit::On;
		penalty += 10 * (std::abs(2 * darkCount - total) * 10 / total);
	}
	return penalty;
}

} // namespace Symbra::QRCode::MaskUtil
