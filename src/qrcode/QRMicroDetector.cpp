// Micro QR Code symbols: sampling from their one finder pattern, and the pure-symbol detector.

#include "qrcode/QRDetector.h"

#include "BitMatrix.h"
#include "BitMatrixCursor.h"
#include "ConcentricFinder.h"
#include "GridSampler.h"
#include "PerspectiveTransform.h"
#include "qrcode/QRDetectorCommon.h"
#include "qrcode/QRFormatInformation.h"
#include "qrcode/QRVersion.h"

#include <cmath>
#include <cstdlib>

namespace Symbra::QRCode {

DetectorResult SampleMQR(const BitMatrix& image, const ConcentricPattern& fp)
{
	auto fpQuad = FindConcentricPatternCorners(image, fp, fp.extent, 2);
	if (!fpQuad) return {};

	// (0, 8) and (8, 0) are the innermost timing modules, the 15 between them the format information.
	static constexpr PointI FORMAT_INFO_COORDS[] = {{0, 8}, {1, 8}, {2, 8}, {3, 8}, {4, 8}, {5, 8},
													{6, 8}, {7, 8}, {8, 8}, {8, 7}, {8, 6}, {8, 5},
													{8, 4}, {8, 3}, {8, 2}, {8, 1}, {8, 0}};
	const auto srcQuad = RectangleQuad(7, 7, 0.5);

	FormatInformation bestFI;
	PerspectiveTransform bestPT;
	for (int i = 0; i < 4; ++i) {
		const PerspectiveTransform mod2Pix(srcQuad, RotatedCorners(*fpQuad, i));
		if (!mod2Pix.isValid()) continue;
		auto pix = [&](PointI m) { return mod2Pix(centered(m)); };
		if (!IsBlack(image, pix(FORMAT_INFO_COORDS[0])) || !image.isIn(pix(FORMAT_INFO_COORDS[8])) ||
			!IsBlack(image, pix(FORMAT_INFO_COORDS[16])))
			continue;
		uint32_t bits = 0;
		for (int k = 1; k <= 15; ++k) bits = (bits << 1) | (IsBlack(image, pix(FORMAT_INFO_COORDS[k])) ? 1 : 0);
		auto fi = FormatInformation::DecodeMQR(bits);
		if (fi.distance < bestFI.distance) {
			bestFI = fi;
			bestPT = mod2Pix;
		}
	}

	if (!bestFI.isUsable()) return {};
	const int dim = Version::SymbolSize(bestFI.formatVersion, Type::Micro).x;
	if (dim <= 0) return {};

	// A Micro QR finder must not be the corner of a larger QR Code symbol: the row and column just outside
	// the symbol are mostly light.
	int blackCount = 0;
	for (int i = 0; i < dim; ++i)
		if (IsBlack(image, bestPT(centered(PointI{i, dim}))) && IsBlack(image, bestPT(centered(PointI{dim, i}))))
			++blackCount;
	if (blackCount > 2 * dim / 3) return {};

	return SampleGrid(image, dim, dim, bestPT);
}

DetectorResult DetectPureMQR(const BitMatrix& image)
{
	int left, top, width, height;
	if (!image.findBoundingBox(left, top, width, height, 11) || std::abs(width - height) > 1) return {};
	const int right = left + width - 1, bottom = top + height - 1;

	auto diagonal = BitMatrixCursorI(image, {left, top}, {1, 1}).readPatternFromBlack<FinderRuns>(1);
	if (!IsPattern(ViewOf(diagonal.data(), 5), QR_FINDER_PATTERN)) return {};

	const float moduleSize = float(Sum(diagonal)) / 7;
	const int dimension = static_cast<int>(std::lround(width / moduleSize));
	if (dimension < 11 || dimension > 17 || dimension % 2 == 0) return {};

	return DeflateChecked(image, dimension, dimension, top + moduleSize / 2, left + moduleSize / 2, moduleSize,
						  {PointI{left, top}, {right, top}, {right, bottom}, {left, bottom}});
}

} // namespace Symbra::QRCode
