#include "aztec/AZDetector.h"
#include "aztec/AZGreySampler.h"

#include "BitMatrix.h"
#include "BitMatrixCursor.h"
#include "ConcentricFinder.h"
#include "GenericGF.h"
#include "GridSampler.h"
#include "OuterSides.h"
#include "Pattern.h"
#include "PatternRow.h"
#include "PerspectiveTransform.h"
#include "Point.h"
#include "Quadrilateral.h"
#include "Reader.h"
#include "ReedSolomonDecoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace Symbra::Aztec {

namespace {

constexpr int ORIENTATION_MASK = 0xEE0;
constexpr int ORIENTATION_MASK_MIRRORED = 0xE0E;

// The runs of a row through the centre of a bullseye: w[0] .. w[6] alternate white and black with the centre
// module in w[3]; every pair of neighbouring runs spans two modules. w[-1] and w[7] must be readable.
// The sums agree when max <= min * 4 / 3 + 1, in integers the same as 3 max <= 4 min + 3. The minimum only falls
// and the maximum only rises, so the first sum that breaks the agreement decides.
bool LooksLikeBullseyeRow(const uint16_t* w)
{
	int m = w[0] + w[1], M = m;
	for (int i = 1; i < 6; ++i) {
		const int s = w[i] + w[i + 1];
		m = std::min(m, s);
		M = std::max(M, s);
		if (3 * M > 4 * m + 3) return false;
	}
	return w[-1] >= w[3] - 2 && w[7] >= w[3] - 2;
}

// As LooksLikeBullseyeRow, for a bullseye damaged on one side: the runs of the centre and the two inner rings
// must agree, the outermost run on one side may be anything (a scratch, a torn patch or a bright spot merged
// with the white ring), the run beyond the window on the other side is checked as in LooksLikeBullseyeRow.
// The five inner runs must span at least 8 pixels: smaller patterns are the grain of noise, and so small
// a symbol would not read with a damaged bullseye anyway.
bool LooksLikeDamagedBullseyeRow(const uint16_t* w)
{
	if (w[1] + w[2] + w[3] + w[4] + w[5] < 8) return false;
	int m = w[1] + w[2], M = m;
	for (int i = 2; i < 5; ++i) {
		const int s = w[i] + w[i + 1];
		m = std::min(m, s);
		M = std::max(M, s);
		if (3 * M > 4 * m + 3) return false;
	}
	auto fits = [m, M](int s) { return 3 * std::max(M, s) <= 4 * std::min(m, s) + 3; };
	return (fits(w[0] + w[1]) && w[-1] >= w[3] - 2) || (fits(w[5] + w[6]) && w[7] >= w[3] - 2);
}

// Checks the runs through the cursor position along its direction: a centre run and three runs on either
// side, neighbouring runs of about equal sums. Returns the total width (0: no bullseye). The first
// (vertical) check also moves the cursor within the centre run.
int CheckBullseyeCross(BitMatrixCursorI& cur, int range, bool recentre, bool damaged)
{
	FastEdgeToEdgeCounter fwd(cur);
	FastEdgeToEdgeCounter bwd(cur.reversed());

	const int cf = fwd.stepToNextEdge(range / 7);
	const int cb = bwd.stepToNextEdge(range / 7);
	if (!cf || !cb) return 0;
	const int centre = cf + cb - 1;
	// (a blurred centre module shrinks to a pixel or two: a damaged bullseye may have any centre run)
	if (centre > range / 7 || (centre < range / 28 && !damaged)) return 0;

	int total = centre;
	int m = 0, M = 0;
	bool first = true;
	// With `damaged`, the outermost run on one side may fail: that side is then taken as wide as the other.
	int sides[2] = {0, 0};
	int partial = -1;
	for (int side = 0; side < 2; ++side) {
		auto* counter = side == 0 ? &fwd : &bwd;
		int last = centre;
		for (int i = 0; i < 3; ++i) {
			const int s = counter->stepToNextEdge(range - total);
			const int v = s + last;
			const int nm = first ? v : std::min(m, v), nM = first ? v : std::max(M, v);
			if (!s || nM > nm * 4 / 3 + 1) {
				if (damaged && i == 2 && partial < 0) {
					partial = side;
					break;
				}
				return 0;
			}
			m = nm;
			M = nM;
			first = false;
			total += s;
			sides[side] += s;
			last = s;
		}
	}
	if (partial >= 0) total += sides[1 - partial] - sides[partial];

	// onto the middle of the centre run
	if (recentre) cur.step(centre / 2 - (cb - 1));
	return total;
}

// Confirms a bullseye around p vertically, horizontally and along both diagonals.
std::optional<ConcentricPattern> LocateBullseye(const BitMatrix& image, PointF p, int spread, bool damaged)
{
	const int range = 2 * spread;
	BitMatrixCursorI cur(image, PointI(p), {0, 1});
	if (!cur.inImage()) return {};
	int spreadMin = spread, spreadMax = 0;
	bool first = true;
	int failed = 0; // directions that do not cross a bullseye; with `damaged`, one may fail
	for (PointI d : {PointI{0, 1}, PointI{1, 0}, PointI{1, 1}, PointI{1, -1}}) {
		cur.setDir(d);
		const int s = CheckBullseyeCross(cur, range, first, damaged);
		first = false;
		if (!s) {
			if (!damaged || ++failed > 1) return {};
			continue;
		}
		spreadMin = std::min(spreadMin, s);
		spreadMax = std::max(spreadMax, s);
	}
	return ConcentricPattern(centered(cur.pos), (spreadMin + spreadMax) / 2);
}

std::vector<ConcentricPattern> FindBullseyeCandidates(const BitMatrix& image, bool searchHard,
													  const std::vector<CornerQuad>& taken, BullseyeRows rows,
													  bool damaged)
{
	std::vector<ConcentricPattern> res;
	const int height = image.height();
	const int margin = searchHard ? 5 : height / 4;
	int step = searchHard || height < 200 ? 1 : std::min(height / 200, 5);
	int first = margin;
	if (searchHard && rows != BullseyeRows::All) {
		step = 2;
		first += rows == BullseyeRows::Odd;
	}
	RunRow row;

	for (int y = first; y < height - margin; y += step) {
		GetPatternRow(image, y, row, false);
		const int n = static_cast<int>(row.size());
		if (n < 10) continue;

		int front = row[0] + row[1]; // pixels in front of the window
		for (int i = 2; i + 8 < n; front += row[i] + row[i + 1], i += 2) {
			const uint16_t* w = row.data() + i;
			if (!(damaged ? LooksLikeDamagedBullseyeRow(w) : LooksLikeBullseyeRow(w))) continue;

			const PointF p(front + w[0] + w[1] + w[2] + w[3] / 2.0, y + 0.5);
			bool known = false;
			for (auto it = res.rbegin(); it != res.rend(); ++it) {
				if (p.y - it->y > it->extent / 2) break;
				// (damaged bullseyes also give candidates off their centre: only those within a module count)
				if (distance(PointF(*it), p) < (damaged ? it->extent / 7 : it->extent / 2)) {
					known = true;
					break;
				}
			}
			// no bullseye where another reader found a symbol (runs in the bars of a linear symbol look alike)
			if (known || (!taken.empty() && InTakenPlace(taken, p))) continue;

			// (a damaged row's outermost runs may be of any width: the inner five give its spread)
			const int spread =
				damaged ? (w[1] + w[2] + w[3] + w[4] + w[5]) * 7 / 5 : w[0] + w[1] + w[2] + w[3] + w[4] + w[5] + w[6];
			auto fp = LocateBullseye(image, p, spread, damaged);
			// At small modules the centre run is two or three pixels wide, and the column through its middle
			// can meet the rings' blurred edges off their middle: the other columns of the run are tried too.
			const int runStart = front + w[0] + w[1] + w[2];
			for (int dx : {-1, 1}) {
				if (fp) break;
				const int x = static_cast<int>(p.x) + dx;
				if (x >= runStart && x < runStart + w[3])
					fp = LocateBullseye(image, PointF(x + 0.5, p.y), spread, damaged);
			}
			if (fp) res.push_back(*fp);
		}
	}
	return res;
}

std::optional<ConcentricPattern> FindPureBullseye(const BitMatrix& image)
{
	int left, top, width, height;
	if (!image.findBoundingBox(left, top, width, height, 11)) {
		// a rune whose bottom row is white, drawn with one pixel per module
		if (!image.findBoundingBox(left, top, width, height, 10) || width != 11 || height != 10) return {};
		height = 11;
	}
	const PointF centre(left + width / 2, top + height / 2);
	constexpr auto BULLSEYE = FixedPattern<7, 7>{1, 1, 1, 1, 1, 1, 1};
	return LocateConcentricPattern<false>(image, BULLSEYE, centre, width);
}

QuadrilateralF CenteredSquare(double half, double shift = 0)
{
	return {PointF(shift - half, shift - half), PointF(shift + half, shift - half), PointF(shift + half, shift + half),
			PointF(shift - half, shift + half)};
}

// The direction from a corner d of the mode message ring to the next module clockwise.
PointI NextClockwise(PointI d) { return d.x == d.y ? PointI(-d.x, 0) : PointI(0, -d.y); }

constexpr std::array<PointI, 4> CORNERS = {PointI{-1, -1}, PointI{1, -1}, PointI{1, 1}, PointI{-1, 1}};

// A module of the bullseye's neighbourhood (coordinates centred on the bullseye, integer positions are module
// centres): 0 light, 1 dark, | UNSURE when the reading is a guess; -1 outside the image.
constexpr int UNSURE = 2;

// The modules read from the black matrix through mod2Pix.
auto BinaryModules(const BitMatrix& image, const PerspectiveTransform& mod2Pix)
{
	return [&image, mod2Pix](PointI m) {
		const PointF p = mod2Pix(PointF(m));
		return image.isIn(p) ? static_cast<int>(image.get(static_cast<int>(p.x), static_cast<int>(p.y))) : -1;
	};
}

// The modules of a grey-level window sampled around the bullseye, `half` modules on either side.
auto GreyWindowModules(const GreyModules& grey, int half)
{
	return [&grey, half](PointI m) {
		const int x = m.x + half, y = m.y + half;
		if (x < 0 || y < 0 || x >= grey.bits.width() || y >= grey.bits.height()) return -1;
		return static_cast<int>(grey.bits.get(x, y)) | (grey.unreliable.get(x, y) ? UNSURE : 0);
	};
}

// The 12 modules of the orientation marks at radius r (three at each corner, clockwise), most significant
// first; 0 when a module lies outside the image.
template<typename Modules>
int ReadOrientationBits(const Modules& module, int r)
{
	int bits = 0;
	for (PointI d : CORNERS) {
		const PointI c = r * d;
		const PointI cL = c + (d.x == d.y ? PointI(0, -d.y) : PointI(-d.x, 0));
		const PointI cR = c + (d.x == d.y ? PointI(-d.x, 0) : PointI(0, -d.y));
		for (PointI m : {cL, c, cR}) {
			const int v = module(m);
			if (v < 0) return 0;
			bits = (bits << 1) | (v & 1);
		}
	}
	return bits;
}

// The rotation k (0..3) under which bits match mask with the fewest wrong modules, at most maxWrong, or -1.
// (The rotations of either mask differ from each other and from those of the other in at least 4 modules:
// with at most 2 wrong, the match is unique.)
int FindRotation(int bits, int mask, int maxWrong = 2)
{
	int best = -1, bestWrong = maxWrong + 1;
	for (int k = 0; k < 4; ++k) {
		const int wrong = std::popcount(static_cast<unsigned>(bits ^ mask));
		if (wrong < bestWrong) {
			best = k;
			bestWrong = wrong;
		}
		bits = ((bits << 3) & 0xFFF) | (bits >> 9);
	}
	return best;
}

// Reads and corrects the mode message on the ring of radius r. Returns the data words (2 compact, 4 full)
// as one number, or -1. A compact message that only corrects after removing the rune pattern marks a rune.
// Words with modules read as a guess are erased (keeping 3 check words in reserve, so at most 2 of a compact
// message and 3 of a full one) when the message does not correct as read.
template<typename Modules>
int ReadModeMessage(const Modules& module, int r, bool& isRune)
{
	const bool compact = r == 5;
	isRune = false;
	std::vector<int> words(compact ? 7 : 10, 0);
	std::vector<int> unsure(words.size(), 0);
	int n = 0;
	for (PointI d : CORNERS) {
		const PointI c = r * d;
		const PointI next = NextClockwise(d);
		for (int i = 2; i <= 2 * r - 2; ++i) {
			if (!compact && i == r) continue; // the reference grid line
			const int v = module(c + i * next);
			if (v < 0) return -1;
			words[n / 4] = (words[n / 4] << 1) | (v & 1);
			unsure[n / 4] += (v & UNSURE) != 0;
			++n;
		}
	}

	const int checkWords = compact ? 5 : 6;
	std::vector<int> erasures;
	for (int count = 4; count >= 1; --count)
		for (int i = 0; i < static_cast<int>(words.size()) && static_cast<int>(erasures.size()) < checkWords - 3; ++i)
			if (unsure[i] == count) erasures.push_back(i);
	// (with erasures, a word corrected beyond the erased ones would use up two of the reserve)
	auto correct = [&](std::vector<int>& w) {
		const auto read = w;
		if (ReedSolomonDecode(GenericGF::AztecParam(), w, checkWords)) return true;
		w = read;
		if (erasures.empty() || !ReedSolomonDecodeWithErasures(GenericGF::AztecParam(), w, checkWords, erasures))
			return false;
		for (size_t i = 0; i < w.size(); ++i)
			if (w[i] != read[i] && std::find(erasures.begin(), erasures.end(), static_cast<int>(i)) == erasures.end())
				return false;
		return true;
	};
	auto corrected = words;
	if (!correct(corrected)) {
		if (!compact) return -1;
		corrected = words;
		for (int& w : corrected) w ^= 0b1010;
		if (!correct(corrected)) return -1;
		isRune = true;
	}

	int msg = 0;
	for (int i = 0, dataWords = compact ? 2 : 4; i < dataWords; ++i) msg = (msg << 4) | corrected[i];
	return msg;
}

QuadrilateralF RotatedCorners(const QuadrilateralF& q, int k, bool mirrored)
{
	QuadrilateralF res;
	for (int i = 0; i < 4; ++i) res[i] = q[(i + k) % 4];
	if (mirrored) std::swap(res[1], res[3]);
	return res;
}

// The grid of a symbol that the image border cuts: the modules whose centres lie outside are light and set in
// `outside`. Nothing when more than a quarter of the modules lie outside (the check words could not make up
// for them).
Symbra::DetectorResult SampleCutGrid(const BitMatrix& image, int dim, const PerspectiveTransform& mod2Pix,
									 BitMatrix& outside)
{
	BitMatrix bits(dim, dim);
	outside = BitMatrix(dim, dim);
	int n = 0;
	for (int y = 0; y < dim; ++y)
		for (int x = 0; x < dim; ++x) {
			const PointF p = mod2Pix(PointF(x + 0.5, y + 0.5));
			if (!image.isIn(p)) {
				outside.set(x, y);
				++n;
			} else if (image.get(static_cast<int>(p.x), static_cast<int>(p.y))) {
				bits.set(x, y);
			}
		}
	if (4 * n > dim * dim) return {};
	CornerQuad corners;
	const PointI gridCorners[] = {{0, 0}, {dim, 0}, {dim, dim}, {0, dim}};
	for (int i = 0; i < 4; ++i) {
		// kept within one image size around the image (NaN: 0), as the grid sampler does
		const PointF p = mod2Pix(PointF(gridCorners[i])) + PointF(0.5, 0.5);
		auto clamped = [](double v, int size) {
			return v > -size ? (v < 2.0 * size ? static_cast<int>(v) : 2 * size) : (v <= -size ? -size : 0);
		};
		corners[i] = {clamped(p.x, image.width()), clamped(p.y, image.height())};
	}
	return {std::move(bits), corners};
}

// The grey levels behind a black matrix, for the last resort's readings.
struct GreyView {
	const ImageView* lum = nullptr; ///< none: the black matrix only
	bool inverted = false;          ///< the black matrix is of the inverted image
};

std::optional<DetectorResult> SampleCandidate(const BitMatrix& image, const ConcentricPattern& fp, bool damaged,
											  GreyView grey = {})
{
	// The square in the middle of the white ring 3 modules out; on a damaged bullseye whose third ring does not
	// close, the smaller one in the middle of the dark ring 2 modules out.
	double square = 3;
	auto quad = FindConcentricPatternCorners(image, fp, fp.extent, 3);
	if (!quad && damaged) {
		square = 2;
		quad = FindConcentricPatternCorners(image, fp, fp.extent, 2);
	}
	if (!quad) return {};
	const PerspectiveTransform quadT(CenteredSquare(square), *quad);
	if (!quadT.isValid()) return {};

	// the square (corners, half size) of a compact symbol whose mode message failed
	std::optional<std::pair<QuadrilateralF, double>> unreadMode;
	for (int r : {5, 7}) {
		const int bits = ReadOrientationBits(BinaryModules(image, quadT), r);
		if (bits == 0 && !grey.lum) continue;
		// the modules up to one beyond the mode message ring, from the grey levels, when the black matrix fails
		auto sampleGrey = [&](const PerspectiveTransform& t) {
			return SampleGreyModules(*grey.lum, t, PointF(-r - 1, -r - 1), 2 * r + 3, 2, grey.inverted);
		};
		std::optional<GreyModules> greyQuad;
		for (bool mirrored : {false, true}) {
			const int mask = mirrored ? ORIENTATION_MASK_MIRRORED : ORIENTATION_MASK;
			int k = bits ? FindRotation(bits, mask, damaged ? 3 : 2) : -1;
			if (k < 0 && grey.lum) {
				if (!greyQuad) greyQuad = sampleGrey(quadT);
				if (greyQuad) k = FindRotation(ReadOrientationBits(GreyWindowModules(*greyQuad, r + 1), r), mask, 3);
			}
			if (k < 0) continue;

			QuadrilateralF corners = RotatedCorners(*quad, k, mirrored);
			double half = square;
			bool isRune = false;
			const PerspectiveTransform msgT(CenteredSquare(half), corners);
			int msg = ReadModeMessage(BinaryModules(image, msgT), r, isRune);
			if (msg < 0 && grey.lum)
				if (auto g = sampleGrey(msgT)) msg = ReadModeMessage(GreyWindowModules(*g, r + 1), r, isRune);
			if (msg < 0) {
				// (a compact symbol whose mode message does not read: kept for a guess of its size)
				if (grey.lum && r == 5 && !unreadMode && !mirrored) unreadMode = std::pair(corners, half);
				continue;
			}

			const bool compact = r == 5;
			if (!compact) {
				// The ring 5 modules out gives a larger and so more precise square.
				if (auto quad2 = FindConcentricPatternCorners(image, fp, fp.extent * 5 / 3, 5)) {
					const PerspectiveTransform quad2T(CenteredSquare(5), *quad2);
					if (quad2T.isValid()) {
						const int k2 = FindRotation(ReadOrientationBits(BinaryModules(image, quad2T), 7), mask);
						if (k2 >= 0) {
							corners = RotatedCorners(*quad2, k2, mirrored);
							half = 5;
						}
					}
				}
			}

			int layers = 0, dataBlocks = 0;
			bool readerProgramming = false;
			int mode = msg;
			if (!isRune) {
				if (compact) {
					layers = (mode >> 6) + 1;
					if (layers == 1 && (mode & 0x20)) {
						readerProgramming = true;
						mode &= ~0x20;
					}
					dataBlocks = (mode & 0x3F) + 1;
				} else {
					layers = (mode >> 11) + 1;
					if (layers <= 22 && (mode & 0x400)) {
						readerProgramming = true;
						mode &= ~0x400;
					}
					dataBlocks = (mode & 0x7FF) + 1;
				}
			}

			const int dim = isRune ? 11 : compact ? 11 + 4 * layers : 15 + 4 * layers + 2 * ((2 * layers + 6) / 15);
			const PerspectiveTransform mod2Pix(CenteredSquare(half, dim / 2.0), corners);
			auto grid = SampleGrid(image, dim, dim, mod2Pix);
			BitMatrix outside;
			if (!grid.isValid()) {
				// A symbol cut by the image border: its modules outside are erased when it is decoded.
				if (isRune || !(grid = SampleCutGrid(image, dim, mod2Pix, outside)).isValid()) return {};
			}
			DetectorResult res(std::move(grid), compact, dataBlocks, layers, readerProgramming, mirrored,
							   isRune ? msg : -1);
			res.moduleToPixel = mod2Pix;
			res.outside = std::move(outside);
			return res;
		}
	}
	if (unreadMode) {
		// The grid of the largest compact symbol, for the reader to guess the size and the data words.
		constexpr int LARGEST = 27;
		const PerspectiveTransform mod2Pix(CenteredSquare(unreadMode->second, LARGEST / 2.0), unreadMode->first);
		BitMatrix outside;
		auto grid = SampleCutGrid(image, LARGEST, mod2Pix, outside);
		if (!grid.isValid()) return {};
		DetectorResult res(std::move(grid), true, 0, 0, false, false, -1);
		res.moduleToPixel = mod2Pix;
		res.modeMessageUnread = true;
		return res;
	}
	return {};
}

} // namespace

std::vector<DetectorResult> Detect(const BitMatrix& image, bool pureSymbol, bool searchHard, int maxSymbols,
								   const std::vector<CornerQuad>& taken)
{
	return Detect(image, pureSymbol, searchHard, maxSymbols, taken, BullseyeRows::All);
}

std::vector<DetectorResult> Detect(const BitMatrix& image, bool pureSymbol, bool searchHard, int maxSymbols,
								   const std::vector<CornerQuad>& taken, BullseyeRows rows)
{
	std::vector<ConcentricPattern> candidates;
	if (pureSymbol) {
		if (auto fp = FindPureBullseye(image)) candidates.push_back(*fp);
	} else {
		candidates = FindBullseyeCandidates(image, searchHard, taken, rows, false);
	}

	std::vector<DetectorResult> res;
	for (const auto& fp : candidates) {
		if (auto d = SampleCandidate(image, fp, false)) {
			res.push_back(std::move(*d));
			if (maxSymbols > 0 && static_cast<int>(res.size()) >= maxSymbols) break;
		}
	}
	// The centre of a pure symbol's bounding box misses the bullseye when the outer layer has white edges
	// (a white last row, say): then search for the bullseye as in a scanned image.
	if (pureSymbol && res.empty()) return Detect(image, false, searchHard, maxSymbols, taken);
	return res;
}

std::vector<DetectorResult> DetectDamaged(const BitMatrix& image, int maxSymbols, const std::vector<CornerQuad>& taken,
										  const ImageView* lum, bool inverted)
{
	std::vector<DetectorResult> res;
	// Every second row: the centre of a damaged bullseye worth reading is at least two pixels high, and the
	// looser pattern matches the grain of textures and noise often (each match costs a look along four lines).
	for (const auto& fp : FindBullseyeCandidates(image, true, taken, BullseyeRows::Even, true)) {
		if (auto d = SampleCandidate(image, fp, true, {lum, inverted})) {
			res.push_back(std::move(*d));
			if (maxSymbols > 0 && static_cast<int>(res.size()) >= maxSymbols) break;
		}
	}
	return res;
}

DetectorResult Refit(const BitMatrix& image, const DetectorResult& d)
{
	const int dim = d.bits().width();
	if (dim < 11 || d.bits().height() != dim) return {};
	const auto& c = d.position();
	QuadrilateralF corners;
	for (int i = 0; i < 4; ++i) corners[i] = PointF(c[i]) - PointF(0.5, 0.5); // the sampler's corners are rounded
	const PerspectiveTransform mod2Pix(RectangleQuad(dim, dim), corners);
	if (!mod2Pix.isValid()) return {};
	const double moduleSize = (distance(corners[0], corners[1]) + distance(corners[0], corners[3])) / (2 * dim);
	if (!(moduleSize > 0)) return {};

	// The first grid extrapolates the bullseye's square (6 or 10 modules wide) to the whole symbol, so its
	// error at the sides grows with the symbol's size: with three quarters of a module of error at the
	// square's corners (small modules blur the bullseye's rings), about dim / 8 modules for compact symbols.
	// The rays start that far outside the predicted sides (at least 2, at most 4 modules), and a fitted corner
	// further than that from the first grid's comes from a side fitted to something else.
	const double square = d.compactForm ? 6 : 10;
	const double out = std::clamp(0.75 * dim / square, 2.0, 4.0);

	// The outermost layer holds data, about half of its modules dark: rays from the quiet zone meet them on
	// every side of the symbol. (Without a light margin around the symbol the rays start on dark pixels and
	// nothing is fitted.)
	const double w = dim;
	std::array<std::optional<RegressionLine>, 4> sides = {
		FitSide(image, mod2Pix, {0.5, 0}, {w - 0.5, 0}, {0, 1}, out, moduleSize),
		FitSide(image, mod2Pix, {w, 0.5}, {w, w - 0.5}, {-1, 0}, out, moduleSize),
		FitSide(image, mod2Pix, {0.5, w}, {w - 0.5, w}, {0, -1}, out, moduleSize),
		FitSide(image, mod2Pix, {0, 0.5}, {0, w - 0.5}, {1, 0}, out, moduleSize)};
	// A side whose outermost modules are mostly light gives too few hits. The symbol is square: such a side
	// is rebuilt from the other three, its corners as far along the neighbouring sides from the opposite
	// side's corners as these lie apart.
	const int missing = static_cast<int>(std::count(sides.begin(), sides.end(), std::nullopt));
	if (missing > 1) return {};
	if (missing == 1) {
		static constexpr PointF SIDE_MIDDLES[] = {{0.5, 0}, {1, 0.5}, {0.5, 1}, {0, 0.5}};
		const int i = static_cast<int>(std::find(sides.begin(), sides.end(), std::nullopt) - sides.begin());
		const auto &opposite = *sides[(i + 2) % 4], &a = *sides[(i + 1) % 4], &b = *sides[(i + 3) % 4];
		const PointF target = mod2Pix(w * SIDE_MIDDLES[i]);
		const PointF ca = Intersect(a, opposite), cb = Intersect(b, opposite);
		const double length = distance(ca, cb);
		const PointF na = ca + length * AlongLine(a, target - ca), nb = cb + length * AlongLine(b, target - cb);
		if (!(distance(na, nb) > 0)) return {};
		sides[i] = RegressionLine(na, nb);
	}
	const auto &top = sides[0], &right = sides[1], &bottom = sides[2], &left = sides[3];
	const QuadrilateralF fitted(Intersect(*left, *top), Intersect(*top, *right), Intersect(*right, *bottom),
								Intersect(*bottom, *left));
	const double tolerance = out * moduleSize;
	for (int i = 0; i < 4; ++i)
		if (!(distance(fitted[i], corners[i]) < tolerance)) return {};
	const PerspectiveTransform refitted(RectangleQuad(dim, dim), fitted);
	if (!refitted.isValid()) return {};
	auto grid = SampleGrid(image, dim, dim, refitted);
	if (!grid.isValid()) return {};
	DetectorResult res(std::move(grid), d.compactForm, d.dataBlockCount, d.layerCount, d.readerProgramming, d.mirrored,
					   d.runeNumber);
	res.moduleToPixel = refitted;
	return res;
}

DetectorResult Detect(const BitMatrix& image, bool pureSymbol, bool searchHard)
{
	auto res = Detect(image, pureSymbol, searchHard, 1);
	return res.empty() ? DetectorResult() : std::move(res.front());
}

} // namespace Symbra::Aztec
