/*
 * Marks the blocks of an image whose grey range reaches a threshold, then checks whether symbols
 * account for all larger areas of contrast. The constructor fills the marks in one pass;
 * solidAreaMiddles turns them into points, which AllAtSymbols tests against the SymbolArea boxes.
 */
#include "ContrastMap.h"

#include "BinarizerKernels.h"

#include <algorithm>

namespace Symbra {

ContrastMap::ContrastMap(const ImageView& lum, int threshold)
	: _width(lum.width())
	, _height(lum.height())
{
	// Below 24 pixels either way _marks stays empty, so _all must be tested before any mark is
	// indexed.
	if (_width < 3 * BLOCK || _height < 3 * BLOCK) {
		_all = true;
		return;
	}
	_blocksX = (_width + BLOCK - 1) / BLOCK;
	_blocksY = (_height + BLOCK - 1) / BLOCK;
	const size_t blocks = static_cast<size_t>(_blocksX) * _blocksY;
	_marks.resize(blocks);

	// The block kernel steps through consecutive bytes: other layouts (the green channel of a colour image, as
	// the grey-level readers take it) are packed first.
	std::vector<uint8_t> packed;
	ptrdiff_t rowStride = lum.rowStride();
	const uint8_t* data = Kernels::PackedRows(lum.data() + GreenIndex(lum.format()), rowStride, lum.pixelStride(),
											  _width, _height, packed);
	Kernels::ForEachBlockMinMax(data, rowStride, _width, _height, [&](int bx, int by, int mn, int mx) {
		_marks[static_cast<size_t>(by) * _blocksX + bx] = mx - mn >= threshold;
	});
}

bool ContrastMap::isSolid(int bx, int by) const
{
	// Border blocks lack some neighbours and so never count; this also keeps the indices below
	// within _marks.
	if (bx < 1 || by < 1 || bx + 1 >= _blocksX || by + 1 >= _blocksY) return false;
	for (int dy = -1; dy <= 1; ++dy)
		for (int dx = -1; dx <= 1; ++dx)
			if (!_marks[static_cast<size_t>(by + dy) * _blocksX + bx + dx]) return false;
	return true;
}

std::vector<PointI> ContrastMap::solidAreaMiddles() const
{
	std::vector<PointI> res;
	if (_all) {
		res.emplace_back(_width / 2, _height / 2);
		return res;
	}
	for (int by = 1; by + 1 < _blocksY; ++by)
		for (int bx = 1; bx + 1 < _blocksX; ++bx)
			if (isSolid(bx, by))
				res.emplace_back(std::min(bx * BLOCK + BLOCK / 2, _width - 1),
								 std::min(by * BLOCK + BLOCK / 2, _height - 1));
	return res;
}

SymbolArea::SymbolArea(const CornerQuad& place, bool linear, int orientation)
{
	left = right = place[0].x, top = bottom = place[0].y;
	for (const auto& p : place)
		left = std::min(left, p.x), top = std::min(top, p.y), right = std::max(right, p.x),
		bottom = std::max(bottom, p.y);
	const int w = right - left, h = bottom - top;
	// A non-linear 80 x 40 box gets min(80 / 8, 40) = 10, plus the block of 8 added below: 18
	// pixels per side.
	int mx = std::min(std::max(w, h) / 8, std::min(w, h)), my = mx;
	// Adding 180 folds negative angles in too: -90 gives 90, and -5 gives 175, which still counts
	// as upright.
	const int turn = ((orientation % 180) + 180) % 180; // 0: bars upright, 90: bars across
	if (linear && (turn <= 10 || turn >= 170))
		mx = 0, my = std::min(w / 4, h);
	else if (linear && turn >= 80 && turn <= 100)
		mx = std::min(h / 4, w), my = 0;
	left -= mx + ContrastMap::BLOCK, right += mx + ContrastMap::BLOCK;
	top -= my + ContrastMap::BLOCK, bottom += my + ContrastMap::BLOCK;
}

bool AllAtSymbols(const std::vector<PointI>& middles, const std::vector<SymbolArea>& areas)
{
	// Without middles the result is true, even if there are no areas.
	return std::all_of(middles.begin(), middles.end(), [&](const PointI& p) {
		return std::any_of(areas.begin(), areas.end(), [&](const SymbolArea& a) { return a.contains(p); });
	});
}

} // namespace Symbra
