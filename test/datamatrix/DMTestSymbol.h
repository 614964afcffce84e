#pragma once

// Data Matrix symbols for the decoder tests: real symbols written by independent encoders (zint and
// libdmtx's dmtxwrite), and a small encoder that builds a symbol from hand-made data codewords.

#include "BitMatrix.h"
#include "ByteArray.h"
#include "GenericGF.h"
#include "ReedSolomonEncoder.h"
#include "datamatrix/DMBitLayout.h"
#include "datamatrix/DMVersion.h"

#include <cctype>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Symbra::DataMatrix::Testing {

struct WrittenSymbol {
	const char* name;
	int width;
	int height;
	const char* text;
	const char* rows; // one group of hex digits per row, most significant bit = leftmost module
};

// clang-format off
inline const WrittenSymbol WRITTEN_SYMBOLS[] = {
	{"ascii_12x12", 12, 12, "Hello",
	 "AAA B6B C68 ED9 F10 F7F 982 CF7 F06 AE5 D6A FFF"},
	{"c40_16x16", 16, 16, "Hi C40 TEXT 123",
	 "AAAA C957 86E4 B211 839A 9D07 8944 E77F CBB2 AD59 D840 AE35 8780 D515 EB2A FFFF"},
	{"text_16x16", 16, 16, "Text mode abc",
	 "AAAA 8ED1 960A FAE7 E904 E307 F444 DB67 DEDE 9BAB 8000 F4B7 ADF6 FDC5 C6C2 FFFF"},
	{"x12_16x16", 16, 16, "X12*DATA>123 ",
	 "AAAA FCA1 DC2C 8D19 FE0C 906F C4CC D97F FED0 9A33 F9B4 8F65 BD92 8905 F93A FFFF"},
	{"edifact_16x16", 16, 16, "EDIFACT: ABC123",
	 "AAAA 8841 A33C C043 89B0 B52F A936 F661 C138 8D1B A8C0 88DB EDC6 BAA5 B87A FFFF"},
	{"base256_14x14", 14, 14, "B\xe9""\xff""256",
	 "AAA8 8C04 EC00 AA9C A688 F6CC E608 BFFC ABD0 E59C 84C0 CE44 FE18 FFFC"},
	{"rect_12x36", 36, 12, "RECT 12x36",
	 "AAAAAAAAA B16EFE975 82FD2E4CA E8B0FE3BB A310375C2 CD547461B F0FE2EBD8 F1A2FC01F B2AE27334 B8536B3F3 86A038EC8 FFFFFFFFF"},
	{"rect_16x48", 48, 16, "rectangle 16 by 48",
	 "AAAAAAAAAAAA E517B9D65CDD 8848D2D19E5C C3918B9EE4C3 E9E2BAA1D946 C1804391D233 C72F5EE64CBC E77379DC9FAF EA9350892D3C D7132BC09457 A5181C8D1866 B2E34188F587 B3819C8EC194 9D995FD814EF BCFE2EEFF8BC FFFFFFFFFFFF"},
	{"dmre_8x48", 48, 8, "DMRE 8x48",
	 "AAAAAAAAAAAA AC467FBA31C9 936E8AA8993A E8AE01FCB6CD 83E74ACDC042 FA549B81A5B3 8A5862BB54B2 FFFFFFFFFFFF"},
	{"dmre_26x64", 64, 26, "DMRE 26x64 DMRE 26x64 DMRE 26x64 DMRE 26x64 DMRE 26x64 ",
	 "AAAAAAAAAAAAAAAA A37BA4ADAD8F8A95 DC70BDDCD360AD58 EEFFFF718781C45F 8FBEDC4CA774B24C BA019ED5A7CDECD7 F666DC5EE8AAB7F6 A8BF85EF95CDDA43 B5DCB732C3D6D330 FB3F800BAB09EB3B 8468B2C284D288D8 CC87C9D3FE85B1C1 F1989256C5169C9E FA3FBC559F61F0CF BDCEB6BAF3B0C6B4 FE0BCBED9353F6E7 C04CCF9CAECED1F6 92779F03A653FF47 F88C9464AB1A86FE F06DA1B3F81FF05F D3ACA96E810688B4 EC0DADC59FFFAF59 9B36D0D48264C25C 8983C7699261A219 F9BEF84AA3B8BF44 FFFFFFFFFFFFFFFF"},
	{"square_32x32", 32, 32, "Four regions, one block: 32x32",
	 "AAAAAAAA F353882F D05CAC00 F4B1E9C5 AEBA8BDE EB79BC25 9874DA9E 9D95CB2B 818AE730 CAFB9C0F D274D0D6 DEEFB661 C74290B8 E615FF1B 8A8ED53E FFFFFFFF AAAAAAAA 9181B93D C0F2A378 C7C9F86D CF10D7E6 A5B9811F D990E738 EADDE041 9B0697F0 9D7F8C4B E24CA456 9A7BE421 E1A4A830 8749D661 C194A7E8 FFFFFFFF"},
	{"square_64x64", 64, 64, "Sixteen regions and two blocks Sixteen regions and two blocks Sixteen regions and two blocks Sixteen regions and two blocks Sixteen regions and two blocks Sixteen regions and two blocks Sixteen regions and two blocks Sixteen regions and two blocks ",
	 "AAAAAAAAAAAAAAAA A693B51DD40BFC09 DFACC588ADAE97FE A4D7D5AFC3ABDCBB 82F48DD8CBAC8CAA A465834DBC41C345 9E6CC562D652A4A6 B383DCDBC613B6A3 B98880CEB718EE68 BE3DBF2BCEEFD187 ECDAA51492D2D4CC B0CBE3C9E96F9A73 DBAEF5908B46C8EA A2CDCE73BA43B339 FD80D52AF6EAF57E FFFFFFFFFFFFFFFF AAAAAAAAAAAAAAAA 9295D12BA811922B A612F2BED8CEAD0C 9F75DB3BE4DBEF7D C880B206C8B6E1F2 C749A6419CDF9511 87E6C836B590844A C32FFD19B0BF9483 A648A3BEADAAE290 AC6DD865E91FD8B9 FD109E0ED3DADA16 EF258247F891FD8B D9C2887484E49586 CDC3F645D4AF8ACD EF2EFA288654A070 FFFFFFFFFFFFFFFF AAAAAAAAAAAAAAAA F74FD329F461C917 DBFA9E0CE126DA28 EAABEE7BD61FE145 B594D7EAE3F0836C 8BD3C65FECD1A107 95D4E164FC7ED8B8 CD3BD281844F8DD1 A808B16EC71C92E2 FFD5B127B9C78FA5 E1BEA4D8E6CEC2BE 98B1D8F7EDDF9D3D 9E70801ACF42A356 D043AD2FEED9C84B 981EF666E6D4A908 FFFFFFFFFFFFFFFF AAAAAAAAAAAAAAAA D301F647F4339F05 AB5AA0E0A754EB74 E9DBEE21CC97ACA5 E9E0B0CCCF36DDF6 85D18D07D28D99E9 8E54F06AD93AD376 E0879DA9A967DDD5 912EB6D2E0F2C044 A8BFB75BD5859CFB E3E6AB44C29ED4CA F6D7F017DF79B1BB FC18B23AE464CEC4 ACA1A577A16DD67D DF44EDCEC02CEBA6 FFFFFFFFFFFFFFFF"},
	{"gs1_16x16", 26, 12, "010950110153000317250101",
	 "AAAAAA8 CF4C764 8A39AB0 B33121C EA93B30 84D57A4 98FCE18 D5BA40C E2BB558 CB5A4CC 990A468 FFFFFFC"},
};

/// The written symbol of that name; throws std::invalid_argument for another name.
inline const WrittenSymbol& Written(std::string_view name)
{
	for (const auto& s : WRITTEN_SYMBOLS)
		if (name == s.name) return s;
	throw std::invalid_argument("no such symbol");
}
// clang-format on

inline BitMatrix ToBitMatrix(const WrittenSymbol& s)
{
	BitMatrix res(s.width, s.height);
	int y = 0, x = 0;
	for (const char* p = s.rows; *p; ++p) {
		if (*p == ' ') {
			++y;
			x = 0;
			continue;
		}
		const int nibble = std::isdigit(static_cast<unsigned char>(*p)) ? *p - '0' : *p - 'A' + 10;
		for (int b = 3; b >= 0; --b, ++x)
			if (x < s.width && ((nibble >> b) & 1)) res.set(x, y);
	}
	return res;
}

/// Where each data module goes: for every module of the data area, the codeword index and bit (7 = most
/// significant), or -1 for modules that belong to no codeword. Found with the decoder's codeword reader:
/// probe p sets the modules whose index has bit p set, so the probes spell out, for every codeword bit,
/// the index of the module it was read from.
struct ModulePlacement {
	int codeword = -1;
	int bit = 0;
};

inline std::vector<ModulePlacement> PlacementMap(const Version& v)
{
	const int w = v.dataAreaWidth(), h = v.dataAreaHeight();
	std::vector<int> source(v.totalCodewords() * 8, 0);
	for (int p = 0; (1 << p) < w * h; ++p) {
		BitMatrix probe(v.symbolColumns, v.symbolRows);
		for (int k = 0; k < w * h; ++k)
			if ((k >> p) & 1)
				probe.set(k % w + 2 * (k % w / v.regionColumns) + 1, k / w + 2 * (k / w / v.regionRows) + 1);
		auto cws = CodewordsFromBitMatrix(probe, v);
		for (int i = 0; i < static_cast<int>(cws.size()); ++i)
			for (int b = 0; b < 8; ++b)
				if ((cws[i] >> b) & 1) source[i * 8 + b] |= 1 << p;
	}
	std::vector<ModulePlacement> map(w * h);
	for (int i = 0; i < static_cast<int>(source.size()); ++i) map[source[i]] = {i / 8, i % 8};
	return map;
}

/// Draws the finder and timing patterns of every data region.
inline void DrawPatterns(BitMatrix& m, const Version& v)
{
	const int rh = v.regionRows + 2, rw = v.regionColumns + 2;
	for (int y = 0; y < v.symbolRows; ++y) {
		for (int x = 0; x < v.symbolColumns; ++x) {
			const int ry = y % rh, rx = x % rw;
			if (rx == 0 || ry == rh - 1)
				m.set(x, y, true);
			else if (ry == 0)
				m.set(x, y, rx % 2 == 0);
			else if (rx == rw - 1)
				m.set(x, y, ry % 2 == 1);
		}
	}
}

/// A symbol of version v holding the given data codewords (padded with 129), with correct
/// error-correction codewords. With shiftedEcOrder, the error-correction codewords are interleaved
/// starting with block 8 (as in some 144 x 144 symbols in the field).
inline BitMatrix EncodeSymbol(const Version& v, ByteArray data, bool shiftedEcOrder = false)
{
	data.resize(v.dataCodewords(), 129);
	std::vector<std::vector<int>> blocks;
	for (const auto& g : v.blockGroups)
		for (int i = 0; i < g.blockCount; ++i) blocks.emplace_back(g.dataPerBlock);
	const int n = static_cast<int>(blocks.size());
	std::vector<int> filled(n, 0);
	for (int i = 0; i < static_cast<int>(data.size()); ++i) {
		int j = i % n;
		while (filled[j] >= static_cast<int>(blocks[j].size())) j = (j + 1) % n;
		blocks[j][filled[j]++] = data[i];
	}
	ReedSolomonEncoder enc(GenericGF::DataMatrixField256());
	std::vector<int> dataLen(n);
	for (int j = 0; j < n; ++j) {
		dataLen[j] = static_cast<int>(blocks[j].size());
		blocks[j].resize(dataLen[j] + v.ecPerBlock);
		enc.encode(blocks[j], v.ecPerBlock);
	}
	ByteArray raw;
	for (int k = 0; k < dataLen[0]; ++k)
		for (int j = 0; j < n; ++j)
			if (k < dataLen[j]) raw.push_back(static_cast<uint8_t>(blocks[j][k]));
	for (int k = 0; k < v.ecPerBlock; ++k)
		for (int i = 0; i < n; ++i) {
			const int j = shiftedEcOrder ? (i + 8) % n : i;
			raw.push_back(static_cast<uint8_t>(blocks[j][dataLen[j] + k]));
		}

	BitMatrix m(v.symbolColumns, v.symbolRows);
	DrawPatterns(m, v);
	const auto map = PlacementMap(v);
	const int w = v.dataAreaWidth();
	for (int r = 0; r < v.dataAreaHeight(); ++r)
		for (int c = 0; c < w; ++c)
			if (auto p = map[r * w + c]; p.codeword >= 0 && ((raw[p.codeword] >> p.bit) & 1))
				m.set(c + 2 * (c / v.regionColumns) + 1, r + 2 * (r / v.regionRows) + 1, true);
	return m;
}

} // namespace Symbra::DataMatrix::Testing
