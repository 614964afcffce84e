#include "pdf417/PDFEncoder.h"

#include "pdf417/PDFCodewordTable.h"
#include "pdf417/PDFCodewords.h"
#include "pdf417/PDFHighLevelEncoder.h"
#include "pdf417/PDFModulusGF.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace Symbra::Pdf417 {

namespace {

constexpr int NUMBER_OF_CODEWORDS = 929;
// A symbol holds at most 928 codewords: length descriptor, data, padding and error correction.
constexpr int MAX_CODEWORDS_IN_BARCODE = NUMBER_OF_CODEWORDS - 1;
constexpr int MIN_ROWS_IN_BARCODE = 3;
constexpr int MAX_ROWS_IN_BARCODE = 90;
constexpr int MAX_COLUMNS_IN_BARCODE = 30;

constexpr int START_PATTERN = 0x1FEA8; // 17 modules
constexpr int STOP_PATTERN = 0x3FA29;  // 18 modules

using ClusterPatterns = std::array<std::array<uint32_t, NUMBER_OF_CODEWORDS>, 3>;

/// The 17-module pattern of every codeword in each of the three clusters (row mod 3), most significant
/// bit the leftmost module, inverted from the reader's pattern table.
constexpr ClusterPatterns MakeClusterPatterns()
{
	ClusterPatterns res{};
	for (size_t i = 0; i < PATTERN_TABLE.size(); ++i) {
		const int entry = PATTERN_CODEWORDS[i] - 1;
		res[entry / NUMBER_OF_CODEWORDS][entry % NUMBER_OF_CODEWORDS] = PATTERN_TABLE[i] | 0x10000;
	}
	return res;
}

constexpr ClusterPatterns CLUSTER_PATTERNS = MakeClusterPatterns();

/// For each level, the coefficients of prod (x - 3^i), i = 1..2^(level + 1), over GF(929), lowest degree
/// first without the leading 1.
const std::vector<int>& ErrorCorrectionCoefficients(int level)
{
	static const auto tables = [] {
		const ModulusGF& field = PDF417_FIELD();
		std::array<std::vector<int>, 9> res;
		for (int l = 0; l <= 8; ++l) {
			const int k = 2 << l;
			std::vector<int> poly = {1};
			for (int i = 1; i <= k; ++i) {
				const int root = field.exp(i);
				std::vector<int> next(poly.size() + 1, 0);
				for (size_t d = 0; d < poly.size(); ++d) {
					next[d + 1] = field.add(next[d + 1], poly[d]);
					next[d] = field.subtract(next[d], field.multiply(poly[d], root));
				}
				poly = std::move(next);
			}
			poly.pop_back();
			res[l] = std::move(poly);
		}
		return res;
	}();
	return tables[level];
}

/// The k error-correction codewords of `codewords`, highest degree first.
std::vector<int> ErrorCorrectionCodewords(const std::vector<int>& codewords, int level)
{
	const ModulusGF& field = PDF417_FIELD();
	const auto& coef = ErrorCorrectionCoefficients(level);
	const int k = static_cast<int>(coef.size());
	std::vector<int> e(k, 0);
	for (int c : codewords) {
		const int t = field.add(c, e[k - 1]);
		for (int j = k - 1; j > 0; --j) e[j] = field.subtract(e[j - 1], field.multiply(t, coef[j]));
		e[0] = field.subtract(0, field.multiply(t, coef[0]));
	}
	std::vector<int> res(k);
	for (int j = 0; j < k; ++j) res[j] = field.subtract(0, e[k - 1 - j]);
	return res;
}

/// Writes the `width` low bits of `pattern`, most significant first, as runs of equal modules.
void EncodeChar(int pattern, int width, BarcodeRow& row)
{
	int mask = 1 << (width - 1);
	bool last = (pattern & mask) != 0;
	int runWidth = 0;
	for (int i = 0; i < width; ++i, mask >>= 1) {
		const bool black = (pattern & mask) != 0;
		if (black == last) {
			++runWidth;
		} else {
			row.addBar(last, runWidth);
			last = black;
			runWidth = 1;
		}
	}
	row.addBar(last, runWidth);
}

} // namespace

void Encoder::setDimensions(int minCols_, int maxCols_, int minRows_, int maxRows_)
{
	if (minCols_ < 1 || maxCols_ > MAX_COLUMNS_IN_BARCODE || minCols_ > maxCols_)
		throw std::invalid_argument("Column counts must satisfy 1 <= minCols <= maxCols <= 30");
	if (minRows_ < 1 || maxRows_ > MAX_ROWS_IN_BARCODE || minRows_ > maxRows_ || maxRows_ < MIN_ROWS_IN_BARCODE)
		throw std::invalid_argument("Row counts must satisfy 1 <= minRows <= maxRows <= 90 and maxRows >= 3");
	minCols = minCols_;
	maxCols = maxCols_;
	minRows = minRows_;
	maxRows = maxRows_;
}

int Encoder::GetRecommendedMinimumErrorCorrectionLevel(int n)
{
	if (n <= 40) return 2;
	if (n <= 160) return 3;
	if (n <= 320) return 4;
	if (n <= 863) return 5;
	return 6;
}

BarcodeMatrix Encoder::generateBarcodeLogic(const std::wstring& msg, int errorCorrectionLevel) const
{
	if (errorCorrectionLevel < 0 || errorCorrectionLevel > 8)
		throw std::invalid_argument("Error correction level must be between 0 and 8!");
	// The fields are public: check them as setDimensions does.
	Encoder checked;
	checked.setDimensions(minCols, maxCols, minRows, maxRows);

	const int k = 2 << errorCorrectionLevel;
	// A data codeword stands for at most three characters (44 digits in 15 numeric codewords at best), so msg
	// needs at least a third of its length in them. When even that leaves more codewords than the bounds have
	// places, no column count can take them: refuse the text as the choice below would, without encoding it.
	if (msg.size() <= HighLevelEncoder::MAX_MESSAGE_LENGTH &&
		msg.size() / 3 + 1 + k > static_cast<size_t>(maxCols) * static_cast<size_t>(maxRows))
		throw std::invalid_argument("Unable to fit message in columns");

	const std::vector<int> data = HighLevelEncoder::EncodeHighLevel(msg, compaction, encoding);
	const int n = static_cast<int>(data.size());
	const int total = n + 1 + k;

	// Columns and rows: the aspect ratio closest to 3 (ties to more columns). A symbol has at least 3 rows.
	const int lowRows = std::max(minRows, MIN_ROWS_IN_BARCODE);
	auto choose = [&](int& cols, int& rows, int maxPlaces) {
		cols = rows = 0;
		float bestRatio = 0;
		for (int c = minCols; c <= maxCols; ++c) {
			const int r = total / c + (total % c != 0);
			if (r < lowRows) break;
			if (r > maxRows || c * r > maxPlaces) continue;
			const float ratio = static_cast<float>((17 * c + 69) / r) / 4.0f;
			if (cols && std::abs(ratio - 3.0f) > std::abs(bestRatio - 3.0f)) continue;
			cols = c;
			rows = r;
			bestRatio = ratio;
		}
		if (!cols) {
			const int r = total / minCols + (total % minCols != 0);
			if (r >= lowRows || minCols * lowRows > maxPlaces) return false;
			cols = minCols;
			rows = lowRows;
		}
		return true;
	};
	int cols, rows;
	if (!choose(cols, rows, maxCols * maxRows)) throw std::invalid_argument("Unable to fit message in columns");
	if (total > MAX_CODEWORDS_IN_BARCODE)
		throw std::invalid_argument("Encoded message contains to many code words, message too big");
	// The length descriptor counts every place but the error correction, so the places must not exceed
	// 928 even when the data is shorter.
	if (cols * rows > MAX_CODEWORDS_IN_BARCODE && !choose(cols, rows, MAX_CODEWORDS_IN_BARCODE))
		throw std::invalid_argument("Unable to fit message in columns");

	const int pad = cols * rows - k - (n + 1);
	std::vector<int> codewords;
	codewords.reserve(cols * rows);
	codewords.push_back(n + 1 + pad);
	codewords.insert(codewords.end(), data.begin(), data.end());
	codewords.insert(codewords.end(), pad, TEXT_COMPACTION_MODE_LATCH); // padding
	const std::vector<int> ec = ErrorCorrectionCodewords(codewords, errorCorrectionLevel);
	codewords.insert(codewords.end(), ec.begin(), ec.end());

	BarcodeMatrix matrix;
	matrix.init(rows, cols, compact);
	for (int y = 0; y < rows; ++y) {
		const int cluster = y % 3;
		const int base = (y / 3) * 30;
		int left, right;
		switch (cluster) {
		case 0:
			left = base + (rows - 1) / 3;
			right = base + cols - 1;
			break;
		case 1:
			left = base + errorCorrectionLevel * 3 + (rows - 1) % 3;
			right = base + (rows - 1) / 3;
			break;
		default:
			left = base + cols - 1;
			right = base + errorCorrectionLevel * 3 + (rows - 1) % 3;
			break;
		}
		const auto& patterns = CLUSTER_PATTERNS[cluster];
		BarcodeRow& row = matrix.startRow();
		EncodeChar(START_PATTERN, 17, row);
		EncodeChar(patterns[left], 17, row);
		for (int x = 0; x < cols; ++x) EncodeChar(patterns[codewords[y * cols + x]], 17, row);
		if (compact) {
			row.addBar(true, 1);
		} else {
			EncodeChar(patterns[right], 17, row);
			EncodeChar(STOP_PATTERN, 18, row);
		}
	}
	return matrix;
}

} // namespace Symbra::Pdf417
