#include "qrcode/QRMatrixUtil.h"

#include "BitArray.h"
#include "qrcode/QRDataMask.h"
#include "qrcode/QRErrorCorrectionLevel.h"
#include "qrcode/QRVersion.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace Symbra::QRCode {

namespace {

constexpr int FORMAT_INFO_POLY = 0x537; // x^10 + x^8 + x^5 + x^4 + x^2 + x + 1
constexpr int FORMAT_INFO_MASK = 0x5412;
constexpr int VERSION_INFO_POLY = 0x1f25; // x^12 + x^11 + x^10 + x^9 + x^8 + x^5 + x^2 + 1

// Position of the most significant set bit, counted from 1 (0 for 0).
int BitLength(unsigned value)
{
	int n = 0;
	for (; value; value >>= 1) ++n;
	return n;
}

// Remainder of value * x^(degree of poly) divided by poly over GF(2).
int CalculateBCHCode(int value, int poly)
{
	const int polyLength = BitLength(poly);
	unsigned v = static_cast<unsigned>(value) << (polyLength - 1);
	while (BitLength(v) >= polyLength) v ^= static_cast<unsigned>(poly) << (BitLength(v) - polyLength);
	return static_cast<int>(v);
}

void Set(TritMatrix& m, int x, int y, bool on) { m.set(x, y, on ? Trit::On : Trit::Off); }

// 7 x 7 finder pattern with its top-left module at (x0, y0): light ring at
// distance 2 from the centre.
void EmbedFinderPattern(TritMatrix& m, int x0, int y0)
{
	for (int dy = 0; dy < 7; ++dy)
		for (int dx = 0; dx < 7; ++dx) Set(m, x0 + dx, y0 + dy, std::max(std::abs(dx - 3), std::abs(dy - 3)) != 2);
}

// Light separator along the inner sides of the finder pattern whose top-left
// module is at (x0, y0).
void EmbedSeparator(TritMatrix& m, int x0, int y0)
{
	for (int i = -1; i <= 7; ++i)
		for (int j : {-1, 7}) {
			if (m.isIn(x0 + i, y0 + j)) Set(m, x0 + i, y0 + j, false);
			if (m.isIn(x0 + j, y0 + i)) Set(m, x0 + j, y0 + i, false);
		}
}

// 5 x 5 alignment pattern centred on (cx, cy): light ring at distance 1.
void EmbedAlignmentPattern(TritMatrix& m, int cx, int cy)
{
	for (int dy = -2; dy <= 2; ++dy)
		for (int dx = -2; dx <= 2; ++dx) Set(m, cx + dx, cy + dy, std::max(std::abs(dx), std::abs(dy)) != 1);
}

void EmbedBasicPatterns(const Version& version, TritMatrix& m)
{
	const int dim = m.width();

	EmbedFinderPattern(m, 0, 0);
	EmbedFinderPattern(m, dim - 7, 0);
	EmbedFinderPattern(m, 0, dim - 7);
	EmbedSeparator(m, 0, 0);
	EmbedSeparator(m, dim - 7, 0);
	EmbedSeparator(m, 0, dim - 7);

	// The dark module next to the lower-left finder pattern.
	Set(m, 8, dim - 8, true);

	const auto& centers = version.alignmentCenters();
	for (int cy : centers)
		for (int cx : centers) {
			bool collides = (cx == 6 && cy == 6) || (cx == 6 && cy == dim - 7) || (cx == dim - 7 && cy == 6);
			if (!collides) EmbedAlignmentPattern(m, cx, cy);
		}

	if (dim > 16)
		for (int i = 8; i < dim - 8; ++i) {
			Set(m, i, 6, i % 2 == 0);
			Set(m, 6, i, i % 2 == 0);
		}
}

void EmbedTypeInfo(ErrorCorrectionLevel ecLevel, int maskPattern, TritMatrix& m)
{
	const int typeInfo = (BitsFromECLevel(ecLevel) << 3) | maskPattern;
	BitArray bits;
	bits.appendBits(typeInfo, 5);
	bits.appendBits(CalculateBCHCode(typeInfo, FORMAT_INFO_POLY), 10);
	BitArray maskBits;
	maskBits.appendBits(FORMAT_INFO_MASK, 15);
	bits.bitwiseXOR(maskBits);
	if (bits.size() != 15) throw std::logic_error("Should not happen but we got: " + std::to_string(bits.size()));

	static constexpr int FIRST_COPY[15][2] = {{8, 0}, {8, 1}, {8, 2}, {8, 3}, {8, 4}, {8, 5}, {8, 7}, {8, 8},
											  {7, 8}, {5, 8}, {4, 8}, {3, 8}, {2, 8}, {1, 8}, {0, 8}};
	const int dim = m.width();
	for (int i = 0; i < 15; ++i) {
		// bit i of the 15-bit word, counted from its least significant end
		bool bit = bits.get(14 - i);
		Set(m, FIRST_COPY[i][0], FIRST_COPY[i][1], bit);
		if (i < 8)
			Set(m, dim - 1 - i, 8, bit);
		else
			Set(m, 8, dim - 15 + i, bit);
	}
}

void EmbedVersionInfo(const Version& version, TritMatrix& m)
{
	if (version.versionNumber() < 7) return;
	BitArray bits;
	bits.appendBits(version.versionNumber(), 6);
	bits.appendBits(CalculateBCHCode(version.versionNumber(), VERSION_INFO_POLY), 12);
	if (bits.size() != 18) throw std::logic_error("Should not happen but we got: " + std::to_string(bits.size()));

	const int dim = m.width();
	int bitIndex = 17; // the least significant bit comes first
	for (int i = 0; i < 6; ++i)
		for (int j = 0; j < 3; ++j) {
			bool bit = bits.get(bitIndex--);
			Set(m, i, dim - 11 + j, bit);
			Set(m, dim - 11 + j, i, bit);
		}
}

void EmbedDataBits(const BitArray& dataBits, int maskPattern, TritMatrix& m)
{
	const int dim = m.width();
	int bitIndex = 0;
	bool upwards = true;
	for (int x = dim - 1; x > 0; x -= 2) {
		if (x == 6) // skip the vertical timing pattern
			x = 5;
		for (int i = 0; i < dim; ++i) {
			int y = upwards ? dim - 1 - i : i;
			for (int xx : {x, x - 1}) {
				if (m(xx, y) != Trit::Unset) continue;
				bool bit = bitIndex < dataBits.size() ? dataBits.get(bitIndex++) : false;
				if (GetDataMaskBit(maskPattern, xx, y)) bit = !bit;
				Set(m, xx, y, bit);
			}
		}
		upwards = !upwards;
	}
	if (bitIndex != dataBits.size())
		throw std::invalid_argument("Not all bits consumed: " + std::to_string(bitIndex) + "/" +
									std::to_string(dataBits.size()));
}

} // namespace

void BuildMatrix(const BitArray& dataBits, ErrorCorrectionLevel ecLevel, const Version& version, int maskPattern,
				 TritMatrix& matrix)
{
	const int dim = version.dimension();
	if (matrix.width() != dim || matrix.height() != dim)
		matrix = TritMatrix(dim, dim, Trit::Unset);
	else
		matrix.clear(Trit::Unset);

	EmbedBasicPatterns(version, matrix);
	if (maskPattern < 0 || maskPattern > 7) throw std::invalid_argument("Invalid mask pattern");
	EmbedTypeInfo(ecLevel, maskPattern, matrix);
	EmbedVersionInfo(version, matrix);
	EmbedDataBits(dataBits, maskPattern, matrix);
}

} // namespace Symbra::QRCode
