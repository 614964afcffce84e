#pragma once

#include "ImageView.h"
#include "Point.h"
#include "Quadrilateral.h"

#include <cstdint>
#include <vector>

namespace Symbra {

/// Where an image has contrast: the blocks of BLOCK x BLOCK pixels whose darkest and lightest pixels lie at
/// least `threshold` grey levels apart. Every symbol's modules give the blocks they cover such a range, while
/// the empty parts of a picture (paper, sky, a wall, a smooth gradient) have none, so the costlier passes can
/// leave lines and layers without any contrast alone. One pass over the pixels (the binarizer's block kernel).
class ContrastMap {
	int _width = 0, _height = 0, _blocksX = 0, _blocksY = 0;
	std::vector<uint8_t> _marks; // per block: its range reaches the threshold
	bool _all = false;           // an image too small for a solid area counts as contrast everywhere

	bool isSolid(int bx, int by) const; // the block and its 8 neighbours have contrast

public:
	static constexpr int BLOCK = 8;

	ContrastMap(const ImageView& lum, int threshold);

	/// Whether the block holding pixel (x, y) has contrast (false outside the image).
	bool at(int x, int y) const
	{
		if (x < 0 || y < 0 || x >= _width || y >= _height) return false;
		return _all || _marks[static_cast<size_t>(y / BLOCK) * _blocksX + x / BLOCK];
	}

	/// The middles of the blocks that have contrast in all their 8 neighbours too: areas of 3 x 3 blocks, the
	/// least a symbol of modules as small as a pixel and a half covers (an image too small for one has its middle).
	std::vector<PointI> solidAreaMiddles() const;
};

/// The luminance range of an 8 x 8 pixel block that counts as contrast where the map looks for areas that may
/// hold a symbol: well below a printed symbol's contrast even in shadow or under blur.
constexpr int AREA_CONTRAST = 16;

/// The area around a symbol read that counts as its own: its bounding box, grown by a block (its edge blocks) and
/// by an eighth of its larger side (at most its smaller side), which takes in a matrix symbol's quiet zone but not
/// a second symbol beyond it. Under and over the bars of an upright or quarter-turned `linear` symbol the area
/// reaches a quarter of its length (at most its height), for the human-readable text printed there; along its
/// length it keeps to the block. A thin place (a linear misreading along the timing pattern of a matrix symbol,
/// say) does not reach over the symbol around it.
struct SymbolArea {
	int left, top, right, bottom;

	SymbolArea(const CornerQuad& place, bool linear = false, int orientation = 0);
	bool contains(PointI p) const { return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom; }
};

/// Whether every point of `middles` (solid areas of contrast, see ContrastMap::solidAreaMiddles) lies in one of
/// `areas`: then the image holds nothing else to read.
bool AllAtSymbols(const std::vector<PointI>& middles, const std::vector<SymbolArea>& areas);

} // namespace Symbra
