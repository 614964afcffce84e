#pragma once

// A small encoder for tests: builds the module grid of a QR Code (Model 1 or 2), Micro QR or rMQR symbol from
// a hand-made data bit stream, with the format information, error correction and mask the decoder expects.
// Finder, timing and alignment patterns are drawn only as far as they are function modules (set); the
// decoder does not look at them.

#include "BitMatrix.h"
#include "ByteArray.h"
#include "GenericGF.h"
#include "ReedSolomonEncoder.h"
#include "TestBits.h"
#include "qrcode/QRCodecMode.h"
#include "qrcode/QRDataMask.h"
#include "qrcode/QRErrorCorrectionLevel.h"
#include "qrcode/QRFormatInformation.h"
#include "qrcode/QRVersion.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Symbra::QRCode::Testing {

using Symbra::Testing::BitStream;
using Symbra::Testing::ParseHexSymbol;

/// The mode indicator of `mode` in symbols of `version`'s type.
inline int ModeIndicator(CodecMode mode, const Version& version)
{
	if (version.isMicro()) {
		switch (mode) {
		case CodecMode::Numeric:
			return 0;
		case CodecMode::Alphanumeric:
			return 1;
		case CodecMode::Byte:
			return 2;
		case CodecMode::Kanji:
			return 3;
		default:
			return -1;
		}
	}
	if (version.isRMQR()) {
		switch (mode) {
		case CodecMode::Terminator:
			return 0;
		case CodecMode::Numeric:
			return 1;
		case CodecMode::Alphanumeric:
			return 2;
		case CodecMode::Byte:
			return 3;
		case CodecMode::Kanji:
			return 4;
		case CodecMode::Fnc1FirstPosition:
			return 5;
		case CodecMode::Fnc1SecondPosition:
			return 6;
		case CodecMode::Eci:
			return 7;
		default:
			return -1;
		}
	}
	return static_cast<int>(mode);
}

/// Appends the mode indicator (nothing for M1, which has only numeric mode).
inline BitStream& PutMode(BitStream& bs, CodecMode mode, const Version& version)
{
	return bs.put(ModeIndicator(mode, version), CodecModeBitsLength(version));
}

/// Appends a numeric segment (mode, count, digits).
inline BitStream& PutNumeric(BitStream& bs, const Version& version, const std::string& digits)
{
	PutMode(bs, CodecMode::Numeric, version)
		.put(static_cast<int>(digits.size()), CharacterCountBits(CodecMode::Numeric, version));
	for (size_t i = 0; i < digits.size(); i += 3) {
		const auto group = digits.substr(i, 3);
		bs.put(std::stoi(group), static_cast<int>(group.size()) * 3 + 1);
	}
	return bs;
}

/// Appends an alphanumeric segment.
inline BitStream& PutAlphanumeric(BitStream& bs, const Version& version, const std::string& text)
{
	constexpr std::string_view CHARS = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
	PutMode(bs, CodecMode::Alphanumeric, version)
		.put(static_cast<int>(text.size()), CharacterCountBits(CodecMode::Alphanumeric, version));
	for (size_t i = 0; i + 1 < text.size(); i += 2)
		bs.put(static_cast<int>(CHARS.find(text[i]) * 45 + CHARS.find(text[i + 1])), 11);
	if (text.size() % 2) bs.put(static_cast<int>(CHARS.find(text.back())), 6);
	return bs;
}

/// Appends a byte segment.
inline BitStream& PutBytes(BitStream& bs, const Version& version, const std::string& bytes)
{
	PutMode(bs, CodecMode::Byte, version)
		.put(static_cast<int>(bytes.size()), CharacterCountBits(CodecMode::Byte, version));
	for (unsigned char c : bytes) bs.put(c, 8);
	return bs;
}

/// Number of data bits of a symbol (M1 and M3 end with a 4-bit data codeword).
inline int DataBitCapacity(const Version& version, ErrorCorrectionLevel level)
{
	const int bits = version.ecBlocksForLevel(level).totalDataCodewords() * 8;
	return version.isMicro() && version.versionNumber() % 2 == 1 ? bits - 4 : bits;
}

/// The data codewords of `stream`: zero bits up to a byte boundary, then alternating pad codewords. The
/// caller supplies the terminator (or not). The stream must fit.
inline ByteArray DataCodewords(const BitStream& stream, const Version& version, ErrorCorrectionLevel level)
{
	const int numData = version.ecBlocksForLevel(level).totalDataCodewords();
	const bool shortLast = version.isMicro() && version.versionNumber() % 2 == 1;
	ByteArray bytes = stream.toBytes();
	for (int i = 0; static_cast<int>(bytes.size()) < numData; ++i) bytes.push_back(i % 2 ? 0x11 : 0xEC);
	bytes.resize(numData);
	if (shortLast) bytes.back() &= 0xF0; // only the high nibble is placed
	return bytes;
}

/// Error correction and interleaving: all codewords in placement order.
inline ByteArray InterleavedCodewords(const ByteArray& data, const Version& version, ErrorCorrectionLevel level)
{
	const auto& ecb = version.ecBlocksForLevel(level);
	std::vector<std::vector<int>> blocks;
	int offset = 0;
	for (const auto& group : ecb.groups) {
		for (int i = 0; i < group.blockCount; ++i) {
			std::vector<int> block(data.begin() + offset, data.begin() + offset + group.dataCodewordsPerBlock);
			offset += group.dataCodewordsPerBlock;
			block.resize(block.size() + ecb.ecCodewordsPerBlock);
			ReedSolomonEncoder(GenericGF::QRCodeField256()).encode(block, ecb.ecCodewordsPerBlock);
			blocks.push_back(std::move(block));
		}
	}
	ByteArray res;
	const int maxData =
		ecb.groups[1].blockCount ? ecb.groups[1].dataCodewordsPerBlock : ecb.groups[0].dataCodewordsPerBlock;
	for (int i = 0; i < maxData; ++i)
		for (const auto& block : blocks)
			if (i < static_cast<int>(block.size()) - ecb.ecCodewordsPerBlock)
				res.push_back(static_cast<uint8_t>(block[i]));
	for (int i = 0; i < ecb.ecCodewordsPerBlock; ++i)
		for (const auto& block : blocks)
			res.push_back(static_cast<uint8_t>(block[block.size() - ecb.ecCodewordsPerBlock + i]));
	while (static_cast<int>(res.size()) < version.totalCodewordCount()) res.push_back(0); // Model 1 remainder
	return res;
}

/// The positions of the data modules, in placement order, grouped by codeword (8 modules each, except the
/// 4-module last data codeword of M1 and M3).
inline std::vector<std::vector<PointI>> CodewordModules(const Version& version, ErrorCorrectionLevel level)
{
	std::vector<std::vector<PointI>> res;
	const auto [width, height] = version.isModel1()
									 ? PointI(17 + 4 * version.versionNumber(), 17 + 4 * version.versionNumber())
									 : version.symbolSize();

	if (version.isModel1()) {
		// fixed blocks: 2 x 4 along the right and left edges, 4 x 2 in the middle
		const int d = width, columns = d / 4 + 3;
		for (int j = 0; j < columns; ++j) {
			if (j <= 1) {
				const int rows = (d - 8) / 4;
				for (int i = 0; i < std::max(rows, 1); ++i) {
					if (j == 0 && i % 2 == 0 && i > 0 && i < rows - 1) continue;
					auto& cw = res.emplace_back();
					for (int k = 0; k < 8; ++k) cw.push_back({d - 1 - 2 * j - k % 2, d - 1 - 4 * i - k / 2});
				}
			} else if (columns - j <= 4) {
				const int e = columns - j;
				for (int i = 0; i < std::max((d - 16) / 4, 1); ++i) {
					auto& cw = res.emplace_back();
					for (int k = 0; k < 8; ++k) cw.push_back({2 * e - (e != 4) - k % 2, d - 9 - 4 * i - k / 2});
				}
			} else {
				for (int i = 0; i < d / 2; ++i) {
					if ((j == 2 && i >= d / 2 - 4) || (j % 2 == 1 && i == 0 && j != d / 4 - 2)) continue;
					auto& cw = res.emplace_back();
					for (int k = 0; k < 8; ++k)
						cw.push_back({d + 3 - 4 * j - k % 4, d - 1 - 2 * i - k / 4 - (i >= d / 2 - 3)});
				}
			}
		}
		return res;
	}

	const BitMatrix functionPattern = version.buildFunctionPattern();
	std::vector<PointI> modules;
	bool up = true;
	const int firstX = version.isRMQR() ? width - 2 : width - 1;
	for (int x = firstX; x > 0; x -= 2) {
		if (version.isModel2() && x == 6) --x;
		for (int r = 0; r < height; ++r) {
			const int y = up ? height - 1 - r : r;
			for (int xx : {x, x - 1})
				if (!functionPattern.get(xx, y)) modules.push_back({xx, y});
		}
		up = !up;
	}

	const int numData = version.ecBlocksForLevel(level).totalDataCodewords();
	const bool shortLast = version.isMicro() && version.versionNumber() % 2 == 1;
	size_t pos = 0;
	for (int i = 0; i < version.totalCodewordCount(); ++i) {
		const int n = shortLast && i == numData - 1 ? 4 : 8;
		res.emplace_back(modules.begin() + pos, modules.begin() + pos + n);
		pos += n;
	}
	return res;
}

inline int MicroSymbolNumber(const Version& version, ErrorCorrectionLevel level)
{
	const int v = version.versionNumber();
	return v == 1 ? 0 : 2 * v - 3 + static_cast<int>(level);
}

/// Writes raw format bits where the decoder reads them: for QR `bits2` has 16 bits including the dark
/// module, Micro QR has only `bits1`.
inline void PutFormatBits(BitMatrix& m, Type type, uint32_t bits1, uint32_t bits2 = 0)
{
	auto put = [&m](uint32_t word, const std::vector<PointI>& positions) {
		const int count = static_cast<int>(positions.size());
		for (int i = 0; i < count; ++i) m.set(positions[i].x, positions[i].y, (word >> (count - 1 - i)) & 1);
	};
	const int w = m.width(), h = m.height();
	std::vector<PointI> pos1, pos2;
	if (type == Type::Micro) {
		for (int x = 1; x <= 8; ++x) pos1.push_back({x, 8});
		for (int y = 7; y >= 1; --y) pos1.push_back({8, y});
	} else if (type == Type::rMQR) {
		pos1 = {{11, 3}, {11, 2}, {11, 1}};
		pos2 = {{w - 3, h - 6}, {w - 4, h - 6}, {w - 5, h - 6}};
		for (int x = 10; x >= 8; --x)
			for (int y = 5; y >= 1; --y) pos1.push_back({x, y});
		for (int x = w - 6; x >= w - 8; --x)
			for (int y = h - 2; y >= h - 6; --y) pos2.push_back({x, y});
	} else {
		for (int x = 0; x < 6; ++x) pos1.push_back({x, 8});
		pos1.insert(pos1.end(), {{7, 8}, {8, 8}, {8, 7}});
		for (int y = 5; y >= 0; --y) pos1.push_back({8, y});
		for (int y = h - 1; y >= h - 8; --y) pos2.push_back({8, y});
		for (int x = w - 8; x < w; ++x) pos2.push_back({x, 8});
	}
	put(bits1, pos1);
	put(bits2, pos2);
}

/// Writes the format information of a symbol (both copies).
inline void PutFormatInformation(BitMatrix& m, const Version& version, ErrorCorrectionLevel level, int mask)
{
	if (version.isMicro()) {
		const uint32_t data = (MicroSymbolNumber(version, level) << 2) | mask;
		PutFormatBits(m, Type::Micro, FormatInformation::QRFormatCodeword(data) ^ FORMAT_INFO_MASK_MICRO);
	} else if (version.isRMQR()) {
		const uint32_t codeword = FormatInformation::RMQRFormatCodeword(((level == ErrorCorrectionLevel::High) << 5) |
																		(version.versionNumber() - 1));
		PutFormatBits(m, Type::rMQR, codeword ^ FORMAT_INFO_MASK_RMQR, codeword ^ FORMAT_INFO_MASK_RMQR_SUB);
	} else {
		const uint32_t word = FormatInformation::QRFormatCodeword((BitsFromECLevel(level) << 3) | mask) ^
							  (version.isModel1() ? FORMAT_INFO_MASK_QR_MODEL1 : FORMAT_INFO_MASK_QR);
		PutFormatBits(m, version.symbolType(), word, ((word >> 8) << 9) | (1 << 8) | (word & 0xFF));
	}
}

/// The complete module grid of a symbol holding `stream` (padded as by DataCodewords). rMQR symbols always
/// use mask 4, Micro QR masks are numbered 0..3.
inline BitMatrix MakeSymbol(const Version& version, ErrorCorrectionLevel level, int mask, const BitStream& stream)
{
	const auto size = version.isModel1() ? PointI(17 + 4 * version.versionNumber(), 17 + 4 * version.versionNumber())
										 : version.symbolSize();
	BitMatrix m = version.isModel1() ? BitMatrix(size.x, size.y) : version.buildFunctionPattern();
	if (version.isRMQR()) mask = 4;

	const ByteArray codewords = InterleavedCodewords(DataCodewords(stream, version, level), version, level);
	const auto modules = CodewordModules(version, level);
	for (size_t i = 0; i < codewords.size(); ++i) {
		const auto& cw = modules[i];
		for (size_t k = 0; k < cw.size(); ++k) {
			const bool bit = (codewords[i] >> (7 - k)) & 1;
			const bool maskBit = GetDataMaskBit(mask, cw[k].x, cw[k].y, version.isMicro());
			m.set(cw[k].x, cw[k].y, bit != maskBit);
		}
	}
	PutFormatInformation(m, version, level, mask);
	return m;
}

/// The transposed grid: what the decoder sees of a mirrored symbol.
inline BitMatrix Transposed(const BitMatrix& m)
{
	BitMatrix res(m.height(), m.width());
	for (int y = 0; y < m.height(); ++y)
		for (int x = 0; x < m.width(); ++x) res.set(y, x, m.get(x, y));
	return res;
}

/// Parses rows of '#'/'X' (set) and ' '/'.' (unset), one character per module.
inline BitMatrix ParseSymbol(const std::vector<std::string>& rows)
{
	BitMatrix m(static_cast<int>(rows.front().size()), static_cast<int>(rows.size()));
	for (int y = 0; y < m.height(); ++y)
		for (int x = 0; x < m.width(); ++x) m.set(x, y, rows[y][x] == '#' || rows[y][x] == 'X');
	return m;
}

} // namespace Symbra::QRCode::Testing
