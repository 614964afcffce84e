/*
 * Checks the Data Matrix writer stage by stage and as a whole, mostly by comparing it with code
 * that does not share its path. Data codewords come from Encode, EncodeECC200 appends the check
 * codewords, BitMatrixFromCodewords places them, and Frame adds the patterns; placement takes only
 * the full codeword count, so the order is fixed. The results are held against the reader's
 * codeword reader, the decoder tests' symbol builder, stored symbols from zint and libdmtx, and
 * dmtxread when installed. Most loops run over SYMBOL_SIZES, and random data uses fixed seeds so
 * that a failure repeats.
 */
#include "datamatrix/DMWriter.h"

#include "BitMatrixIO.h"
#include "ECI.h"
#include "ReadBarcode.h"
#include "TextEncoder.h"
#include "Utf.h"
#include "datamatrix/DMBitLayout.h"
#include "datamatrix/DMDecoder.h"
#include "datamatrix/DMECEncoder.h"
#include "datamatrix/DMHighLevelEncoder.h"
#include "datamatrix/DMSymbolInfo.h"
#include "datamatrix/DMVersion.h"

#include "DMTestSymbol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Symbra;
using namespace Symbra::DataMatrix;
namespace fs = std::filesystem;

namespace {

// Requires both the exception type and its exact message. An exception of another type is not
// caught here and fails the test through gtest. EXPECT_EQ compares the text, not pointers, because
// message is a std::string.
template<typename Fn>
void ExpectInvalidArgument(Fn&& fn, const std::string& message)
{
	try {
		fn();
		ADD_FAILURE() << "no exception, expected: " << message;
	} catch (const std::invalid_argument& e) {
		EXPECT_EQ(e.what(), message);
	}
}

// Asks the shell whether it can find the command; exit status 0 means yes. The name goes into the
// command line unquoted, so it has to be a single plain word.
bool HaveTool(const char* name)
{
	return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a shell command and returns its standard output (standard error is discarded).
std::string RunCommand(const std::string& command)
{
	// Stays empty when the pipe cannot be opened. The exit status of the command is not passed on
	// either, so callers notice a failed tool only by its output differing from what they expect.
	std::string out;
	std::FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
	if (!pipe) return out;
	// Each block is appended with its length, so zero bytes in binary output are kept instead of
	// ending the string.
	char buf[4096];
	size_t n;
	while ((n = std::fread(buf, 1, sizeof(buf), pipe)) > 0) out.append(buf, n);
	pclose(pipe);
	return out;
}

std::wstring Latin1(const std::string& bytes)
{
	std::wstring res;
	// The loop variable is unsigned char so that byte 0xFF becomes character 255; a signed char
	// would be widened to a negative value and give a different wide character.
	for (unsigned char c : bytes) res.push_back(c);
	return res;
}

// Finds the reader's version for a writer size; height goes first, as VersionForDimensions takes
// rows before columns. The logic_error is not an invalid_argument, so the handlers in these tests
// do not mistake a missing version for an expected encoding error.
const Version& VersionOf(const SymbolInfo& info)
{
	const Version* v = VersionForDimensions(info.symbolHeight(), info.symbolWidth());
	if (!v) throw std::logic_error("no version");
	return *v;
}

// A data area framed by the finder and timing patterns drawn by the decoder tests' own helper.
BitMatrix Frame(const BitMatrix& data, const Version& v)
{
	BitMatrix m(v.symbolColumns, v.symbolRows);
	DataMatrix::Testing::DrawPatterns(m, v);
	// Every data region is surrounded by a one module border, so a data coordinate moves by 1 plus
	// 2 for each region before it. In a 32 x 32 symbol with regions 14 wide, x = 13 goes to 14 and
	// x = 14 to 14 + 2 + 1 = 17, skipping the timing column 15 and the finder column 16.
	for (int y = 0; y < data.height(); ++y)
		for (int x = 0; x < data.width(); ++x)
			if (data.get(x, y)) m.set(x + 2 * (x / v.regionColumns) + 1, y + 2 * (y / v.regionRows) + 1);
	return m;
}

std::string DecodedBytes(const BitMatrix& symbol)
{
	auto res = Decode(symbol);
	// The error text takes the place of the bytes, so a failed decode shows its cause in the
	// comparison message.
	return res.isValid() ? std::string(res.content.bytes.asString()) : "<error: " + ToString(res.error) + ">";
}

// The symbol rendered at 4 pixels per module with a 2 module quiet zone.
BitMatrix Render(const BitMatrix& symbol)
{
	// A 10 x 10 symbol is requested at 4 * (10 + 4) = 56 pixels each way. Inflate works on a copy,
	// which leaves the caller's symbol available for further checks.
	return Inflate(symbol.copy(), 4 * (symbol.width() + 4), 4 * (symbol.height() + 4), 2);
}

// Symbra's full read path on a rendered image of the symbol.
std::vector<Result> ReadImage(const BitMatrix& symbol)
{
	const BitMatrix img = Render(symbol);
	// One byte per pixel, row after row without padding, black as 0 and white as 255. The image
	// view is given only a pointer, so the buffer has to live until ReadBarcodes returns.
	std::vector<uint8_t> lum(static_cast<size_t>(img.width()) * img.height());
	for (int y = 0; y < img.height(); ++y)
		for (int x = 0; x < img.width(); ++x) lum[static_cast<size_t>(y) * img.width() + x] = img.get(x, y) ? 0 : 255;
	return ReadBarcodes(ImageView(lum.data(), img.width(), img.height(), ImageFormat::Lum),
						ReaderOptions().setEnabledFormats(BarcodeFormat::DataMatrix));
}

// Owns a directory for the image files and removes it with its contents when the test scope ends,
// also when an ASSERT or a skip returns early. The process id keeps test programs running at the
// same time apart, but two objects in one process would share the same directory.
class TempDir {
public:
	fs::path path;
	TempDir()
		: path(fs::temp_directory_path() / ("symbra_dmwriter_" + std::to_string(getpid())))
	{
		fs::create_directories(path);
	}
	~TempDir() { fs::remove_all(path); }
};

// A writer forced to one size.
Writer SizedWriter(const SymbolInfo& info)
{
	// Equal minimum and maximum leave one size to choose, and a text that does not fit it throws.
	// Without a quiet zone, encode(text, 0, 0) yields one pixel per module, so the result can be
	// compared directly with Frame.
	Writer w;
	w.setMinSize(info.symbolWidth(), info.symbolHeight())
		.setMaxSize(info.symbolWidth(), info.symbolHeight())
		.setQuietZone(0);
	return w;
}

} // namespace

// Random codewords placed by the writer come back in the same order through the reader's codeword
// reader, for each of the 30 sizes.
TEST(DMWriterTest, PlacementAgreesWithTheReader)
{
	std::mt19937 rng(30);
	for (const auto& info : SYMBOL_SIZES) {
		SCOPED_TRACE(::testing::Message() << info.symbolWidth() << "x" << info.symbolHeight());
		ByteArray codewords(info.dataCodewords + info.ecCodewords);
		// Keeps the low 8 bits of each random number. Random bytes make neighbouring codewords
		// differ almost everywhere, so swapped codewords or bits show up in the comparison.
		for (auto& c : codewords) c = static_cast<uint8_t>(rng());
		const BitMatrix data = BitMatrixFromCodewords(codewords, info.dataAreaWidth(), info.dataAreaHeight());
		// Stops here if nothing was placed, since placement signals a failure with an empty
		// matrix.
		ASSERT_EQ(data.width(), info.dataAreaWidth());
		EXPECT_EQ(CodewordsFromBitMatrix(Frame(data, VersionOf(info)), VersionOf(info)), codewords);

		// one codeword too many or too few places nothing
		codewords.push_back(0);
		EXPECT_TRUE(BitMatrixFromCodewords(codewords, info.dataAreaWidth(), info.dataAreaHeight()).empty());
		// The first pop removes the extra codeword and the second leaves one too few: for 10 x 10
		// the count goes from 8 to 9 and then to 7.
		codewords.pop_back();
		codewords.pop_back();
		EXPECT_TRUE(BitMatrixFromCodewords(codewords, info.dataAreaWidth(), info.dataAreaHeight()).empty());
	}
}

// The error-correction codewords and their interleaving (the 144 x 144 blocks of two lengths included)
// agree with the decoder tests' symbol builder, which uses the general Reed-Solomon encoder.
TEST(DMWriterTest, ErrorCorrectionMatchesTheGeneralEncoder)
{
	std::mt19937 rng(200);
	for (const auto& info : SYMBOL_SIZES) {
		SCOPED_TRACE(::testing::Message() << info.symbolWidth() << "x" << info.symbolHeight());
		ByteArray data(info.dataCodewords);
		for (auto& c : data) c = static_cast<uint8_t>(rng());
		// EncodeECC200 appends to the vector it is given, so data stays unchanged for the builder
		// below, which computes its own check codewords from it. Data already has the full length,
		// so the builder adds no padding.
		ByteArray codewords = data;
		EncodeECC200(codewords, info);
		ASSERT_EQ(static_cast<int>(codewords.size()), info.dataCodewords + info.ecCodewords);
		const BitMatrix written =
			Frame(BitMatrixFromCodewords(codewords, info.dataAreaWidth(), info.dataAreaHeight()), VersionOf(info));
		BitMatrix expected = DataMatrix::Testing::EncodeSymbol(VersionOf(info), data);
		// the builder leaves the unused 2 x 2 corner white; it has two black modules
		bool cornerUnused = false;
		// The walk is run only for the flag it reports about the corner; the callback ignores the
		// modules and returns true each time.
		WalkDataArea(
			info.dataAreaWidth(), info.dataAreaHeight(), [](const CodewordModules&) { return true; }, &cornerUnused);
		if (cornerUnused) {
			// Inside the right and bottom border, the black pair lies on the diagonal. In a 12 x
			// 12 symbol these are (10, 10) and (9, 9), while the other two corner modules stay
			// white.
			expected.set(info.symbolWidth() - 2, info.symbolHeight() - 2);
			expected.set(info.symbolWidth() - 3, info.symbolHeight() - 3);
		}
		EXPECT_EQ(written, expected);
	}
}

// The writer draws the patterns of every size around the placed codewords, and the result decodes.
TEST(DMWriterTest, WritesEveryIsoSize)
{
	for (const auto& info : SYMBOL_SIZES) {
		SCOPED_TRACE(::testing::Message() << info.symbolWidth() << "x" << info.symbolHeight());
		// In ASCII mode the long text takes 12 codewords for its letters and spaces and 5 for the
		// digit pairs, 17 in all. The short one takes D, M and the pair 12, which is 3 codewords
		// and just fills the smallest symbol.
		const std::wstring text = info.dataCodewords >= 18 ? L"Data Matrix 0123456789" : L"DM12";
		const BitMatrix symbol = SizedWriter(info).encode(text, 0, 0);
		ASSERT_EQ(symbol.width(), info.symbolWidth());
		ASSERT_EQ(symbol.height(), info.symbolHeight());
		// The same bounds as in SizedWriter make Encode pad to this size. Without them it would
		// stop at the smallest symbol that fits, and EncodeECC200 would throw because the codeword
		// count does not match info.
		ByteArray codewords = Encode(text, CharacterSet::Unknown, SymbolShape::Any, info.symbolWidth(),
									 info.symbolHeight(), info.symbolWidth(), info.symbolHeight());
		EncodeECC200(codewords, info);
		EXPECT_EQ(symbol, Frame(BitMatrixFromCodewords(codewords, info.dataAreaWidth(), info.dataAreaHeight()),
								VersionOf(info)));
		EXPECT_EQ(DecodedBytes(symbol), ToUtf8(text));
	}
}

// Symbols made by independent encoders for inputs whose mode choice is unambiguous (digit pairs, C40 runs, a
// Base 256 blob), one hex group per row, leftmost module in the most significant bit:
// - zint 2.11.1: `zint --barcode=71 --dump -d TEXT` (rectangles with --vers=25 and --vers=30, the blob with
//   --binary -i FILE);
// - libdmtx 0.7.6: `dmtxwrite -p` (ASCII preview, 144 x 144 with -s 144x144). zint interleaves the check
//   codewords of the 144 x 144 symbol starting with block 8, libdmtx and this writer with block 0 (the
//   reader accepts both), and zint starts this C40 run with two ASCII letters, so these two come from libdmtx.
TEST(DMWriterTest, MatchesZintModuleForModule)
{
	// One stored symbol and the text it was made from. The tool name only labels failures; a null
	// text means that digitCount digits are generated, which keeps the very long inputs out of the
	// table.
	struct Fixture {
		const char* name;
		const char* tool;
		const char* text; // nullptr: digitCount digits 0123456789 repeated
		int digitCount;
		int width;
		int height;
		const char* rows;
	};
	// clang-format off
	const Fixture fixtures[] = {
	{"digits_12x12", "zint", "1234567890", 0, 12, 12,
	 "AAA C95 CC0 C77 C8C A05 D70 ED9 F92 DDD FD2 FFF"},
	{"digits_20x20", "zint", "12345678901234567890123456789012345678901234", 0, 20, 20,
	 "AAAAA C941D CC7A0 C723F E92CA 8D243 B1A72 9EF79 8F47A F126D AC796 86BCB E8AA6 8BAFB B078A 8871B 99D96 CDFCD FEAC2 FFFFF"},
	{"c40_20x20", "dmtxwrite", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 0, 20, 20,
	 "AAAAA A694F B2ADC 99097 A9E08 86801 C2F56 F5F05 F1C8C D980D B576A A6C13 A7850 C3187 CD886 C7247 C57E8 F8675 D5152 FFFFF"},
	{"base256_16x16", "zint", "\x80\x81\x82\xFE\xFF\xC3\xA9\x90\x91\x92", 0, 16, 16,
	 "AAAA 8591 D468 CB29 AC86 C797 87AC CF8F F480 E279 DA26 C20F A508 DB1D F0EA FFFF"},
	{"digits_8x18", "zint", "123456", 0, 18, 8,
	 "AAAA8 C8304 C4DE8 CC474 F6720 BC45C 87B68 FFFFC"},
	{"c40_16x48", "zint", "RECTANGULAR C40 DATA MATRIX SYMBOL 16 BY 48 ABCDEFGHIJ", 0, 48, 16,
	 "AAAAAAAAAAAA E5231996421F 886A14B19546 C278039E8551 A8B9E6A1A17C 8355C59028A1 D0D778A6944C AD1699DDC3B7 D1AD1C8C5A4C B5717BC48307 B3651C986338 C55D01B17D0B BF261CE90358 E50F9FC067C7 BCEA6CC1FD48 FFFFFFFFFFFF"},
	{"digits_72x72", "zint", nullptr, 600, 72, 72,
	 "AAAAAAAAAAAAAAAAAA DC55F71B1EC5C75771 BED9AFA2689BEB66FA 977165D5DD7177C45D A6E629D8CE226B9898 C45EF17B7EEC477B0B 988BA6FEEFB98A2E7E FBBB7C4459B7BEEDF1 AFE228E8EA22FB88C0 EC56FB7B7D6EC75AD5 8EDFAE6E6DF8EB7E68 D771EC6C5F1577C5ED E6FA2989AFB66BEF54 C45D77571DDC476017 989DA36229B98A733A FB17EDEED917B6490D AE6FBBFB8E22E397B4 FFFFFFFFFFFFFFFFFF AAAAAAAAAAAAAAAAAA EDC4711B7EEEDFBB53 888EA3A22BF88B8C34 DBB7EDD6FB15AEC7A5 FEE6B9DF8BB7EBB544 C6C6F1715DDC576EC7 E898A6FB69BE828CE2 F5757C5DD9179F6091 F636289B8E26F38BB0 DEDEFB117EC6CE1817 BFBFAE622B984B4BFC 9111EDEEFB7596F965 BA3A28BF8A370A2218 DEDD7BB15EDF76011B 9B9DBE3B6FBB723BFA 9B17655DD912C7A7B9 E26FAD9BEA0D33DA24 FFFFFFFFFFFFFFFFFF AAAAAAAAAAAAAAAAAA D5C5F7117EE7869DDB D889AE626BA9828CDA FBB165EC7BE7DE5BBD FEE628B9897C0B1102 C6DEFBB75D448E5109 E88BBE236D44B34F7A F5BB656DFA2CC766C9 F7E3ADFB487AEA06DC DC55F711FB0B770F07 BED9AFA0EEA52A5A0A 977165ED7CC9B74C55 A6E629BBAEF4729400 C45EF1BADCBE56696B 988BA61A28758A91CE FBBB7D45D86A77F515 AFE22DE6CF0ADA8DFC FFFFFFFFFFFFFFFFFF AAAAAAAAAAAAAAAAAA EC56F760590F07998B 8EDFAD4ECE12F361B8 D771674ADD5B56B445 E6FA20842E8512EA54 C45EF3BCDE4D0F87AF 989BA3590E0B5B923A FB1B7AC3BD92661369 AE60BABECB56FB3094 EDD7752A38F976D1D5 88DF3C84AF70AB0A38 DB727B32DD0ACFCF95 FED931A2EBFCC39454 C4646493FA3BFEC74F E8DA3073290A7A0EDE F3F9EDF6BFF50F7AC1 F7232DFB8CE9728DDC FFFFFFFFFFFFFFFFFF"},
	{"digits_144x144", "dmtxwrite", nullptr, 3116, 144, 144,
	 "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA DC55DD9B1B17C55DC7B1B171D5DC6D9B1713 BED9BEA2626EED9BE8A626FAD9BE88E26FB6 977117D5D5C5F71175DD5C5DF11757D5C5DF A6E626D8D888EE62768D889AE62762D889BE C45EC5FB7BB1C5EC5FB7BB11DEC5EDFBB111 988B9AFEFEE688B9BEEFEE628B9BFAFEE63A FBBB71C446DFBBB711C46DEFBB7111C6DEDD AFE222E8E88AFE223A8E88BEE223A2E88B98 EC56EDFB75BBC56EDFB75BB1D6EDEDF5BB13 8EDFB8EE77E2EDFB9AE77E3ADFB9B8F7E276 D771B1EC5C55F71B1BC5C55DF1B1B1DC55DD E6FA2689BED8EFA2629BED9AFA2626BED8BC C45D5DD71771C5D5D5F17711DD5D5D977B11 989D8CE226E689D8D8A26E629D8D88A6FE3A FB17B7EEC45FB17B7BEC45ED97B7BBC446DD AE6FEEFB988AE6FEFEB988B8EFEFEE98EB9C EDC4459B7BBBDC4447B7BBB7C4446DFB7B1F 888E8EA22FE288E8E8A2FE228E8E88AE626E DBB7B7D6EC57BB7B75EEC56FB7B75BEC55ED FEE6E6DF8EDEEE6E76F8EDFAE6E77E89D888 C6C6C5F15771EC6C5D95771BC6C5C5D77B51 E8989AFB66FA8989BEB66FA2989BECE2FF66 FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA F57571DDC45DD75717DC45D5F57177EC45DD F636229B989CE36226B989D8B6226EF8EB8C DEDEED917B17EDEEC597B17BDEEC459B71BF BFBFB8E22E6EFBFB98A2E6FEBFB98EAE63E2 9111B7EEEDC5911B7BEEDC4591B7B7EC6C55 BA3A22BF888EA3A22EF888E8BA22E689BEDC DEDD6FB15BB7EDD6ED95BB7BDD6EC5D7B777 9B9DF8BB7EE6B9DF8EB7EE6E9DF89CE226E6 9B1715DDC6C7B17157DC6C6D971577ED4445 E26FB69BE898A6FB66BE8988EFB62EFD9898 D5C5DD917575DC5DC5975757C5DEC5977B7B D889B8E27636889B98A7636289BF8EAE2E3A FBB117EC5EDFBB117BC5EDEFB111B7C6EEC1 FEE622B9BFBEEE622E9BFBFAE63AE68F8FBC C6DEEFB71111EDEEEDF1111BDEDEC7B15145 E88BF8A23A3A88BF88A3A3A28B989AFB7A60 F5BB15EEDEDDDBB15BEDEDD7BB157BDDDAB5 F7E3B6FB9B9CFE3B7EB9B9DEE276229B992A DC55DD9B1B17C55DC7B1B171D5DED5911F19 BED9BEA2626EED9BE8A626FAD8BFD8E26E9E 977117D5D5C5F71175DD5C5DFB1177ED9DBD A6E626D8D888EE62768D889AFE3AE2B89E04 FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA C45EC5FB7BB1C5EC5FB7BB11C6DC6FBB5C13 988B9AFEFEE688B9BEEFEE62EB98F8BF3086 FBBB71C446DFBBB711C46DEDFB1B15C3506D AFE222E8E88AFE223A8E88B8E26FB6EA8510 EC56EDFB75BBC56EDFB75BB1D5EDDDF1AA53 8EDFB8EE77E2EDFB9AE77E26D889B8E72522 D771B1EC5C55F71B1BC5C55DFB5111EAEC31 E6FA2689BED8EFA2629BED8AFF6626B35168 C45D5DD71771C5D5D5F177B1C5DED9F38511 989D8CE226E689D8D8A26FE2EB8B88EA85B2 FB17B7EEC45FB17B7BEC446DF1BBB5CA1CE5 AE6FEEFB988AE6FEFEB98EB8E3E3F0989F24 EDC4459B7BBBDC4447B7B7B1EC54359B448F 888E8EA22FE288E8E8A2E626BEDEFCF56EF6 DBB7B7D6EC57BB7B75EEC55FB7763BE83169 FEE6E6DF8EDEEE6E76F89D88A6E780FD5F8C C6C6C5F15771EC6C5D9577B5C44215B47981 E8989AFB66FA8989BEB62FF698980CA86068 F57571DDC45DD75717DEC45DFB6137ACC63D F636229B989CE36226BF8EB8AE2EA48ECC84 DEDEED917B17EDEEC591B71BEE80B1F39967 BFBFB8E22E6EFBFB98BAE63E8FA188FC8396 FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA 9111B7EEEDC5911B7BDEC6C5D161B59232B1 BA3A22BF888EA3A22E989BECFBD756BFDBB0 DEDD6FB15BB7EDD6ED957B77D80685C7A2DD 9B9DF8BB7EE6B9DF88F6226E9F17169A2FE0 9B1715DDC6C7B17157DED4458C4BB5F00C05 E26FB69BE898A6FB62BFD988E0487687D010 D5C5DD917575DC5DED9177B787B3C3D182E3 D889B8E27636889BF8BAE2E2BF32B6CC5876 FBB117EC5EDFBB111BDC6EE9851551BA0145 FEE622B9BFBEEE63AE98F8FAB496FEEEDA28 C6DEEFB71111EDEDED9B151FBD8DA79B49CB E88BF8A23A3A88B988EFB7BAF5173CEE9F44 F5BB15EEDEDDDBB157EDDDBB8AFEFDCBF615 F7E3B6FB9B9CFE276289B9C89A1C62BA4262 DC55DD9B1B17C55DEDD11085C32159B550B9 BED9BEA2626EED8BFCE62746A4BA00D7F51A 977117D5D5C5F7B117DEDCB9916C51F98B39 A6E626D8D888EFE3AE8B89F4CADC80C455C0 C45EC5FB7BB1C46DC7BBB2559543C38B1F8D 988B9AFEFEE68EB98EE3F348DBFE04A49FC2 FBBB71C446DFB7B1B1D40FD9B6997BE71B65 AFE222E8E88AE626FADEB750DFF4A8F85360 FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA EC56EDFB75BBC55EDDF6C4AF987553C341C3 8EDFB8EE77E29D889AE7CF809E8E3484F9B6 D771B1EC5C55F7B511C32627C7ED55D24DF1 E6FA2689BED8AFF6629D0EFE960F6E84890C C45D5DD7177BC45DEDF200FBAB6799AC2E37 989D8CE226FE8EB8B8A40CCAFED47E96439A FB17B7EEC447B71BBBC864459D8881BE32FD AE6FEEFB98EAE63E3EC07B1CF89154FF0F34 EDC4459B7B7BC6C545B1109BC9CE31ED9ECF 888E8EA22E629BEDECC0AFD2C2A534CD8C76 DBB7B7D6EC55FB7777C63119C482D7875785 FEE6E6DF89D8A26E6C80E960F871D2EEBEB4 C6C6C5F1577BD4444594DB3BB0AC11BE797F E8989AFB62FED989809DD5CAFA90E2CAB69E F57571DDEC45F7B7B1B8F69FF4C279A0ACB5 F636229BF8EAE2E2C082AFECED9804D7E8C4 DEDEED911B71EEEEC7D111F5A982E5E7D66F BFBFB8E3AE62F8F806EC778AB7D66EC44CEE 9111B7EDEC6D951511C26CAFC8C289E02591 BA3A22B989BEB7B50ABF4C20D594AED927B8 DEDD6FB157B7DDDCE3C444CD8FCF9B9CFB17 9B9DF8A76226B9B286A4E60AC0F424C05344 FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA 9B1715DDED45911F41CA0813A25F019E79D5 E26FB68BFD98A608D690D528CB27CAF07860 D5C5DFB1177BDED749B21F41D1C713A4F553 D889BEE3AE2E8BD38AFE90C2B007FEAB5B92 FBB111EDC6EFBB861FB61ABBABF67DCE80FD FEE63AB98F8EE141EAB52B32D9BC44B5A624 C6DEDFB1B151D7D63DACBC1D8A2603987653 E88B98A6FB7ADA69E8F88224D2BDD295A922 F5BB15DEDDDDF6052FAF7AB1DE698FC8DF65 F7E276889B9AF09544F83424F28786C214F2 DC55DFB51111C9E2AB80F049FE7547A54209 BED8BEF66260B68F16C448B0BBE578C19F1E 977B11DDEDEDC3A62DFDED0FB6E40DD7B95D A6FE3AB8B8BCCAAFE4FB8BE887CDD8E46A80 C446DD9BBBB9947B65DC2A9DC27F1986195D 98EB98BE3E1487AB5EA46F20EAF47A8A5E0C FB7B1BC5457DD8F2C3FC307DC28687CA490D AE626EEDED26A797AEC8C3C4C1DD50CCC998 EC55EDF77741968ADBAB539FF638F7CF831B 89D888EE6CAA94BF62D03262F1AC40A79892 D77BD1C4677DB73833C61F4DD7EB2FF17A51 D37E36DDB9B89743F6E38BACF6357CB9395C FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"},
	};
	// clang-format on
	for (const auto& f : fixtures) {
		SCOPED_TRACE(::testing::Message() << f.name << " by " << f.tool);
		std::string text = f.text ? f.text : "";
		// Produces 0123456789 over and over. For the largest fixture, 3116 digits form 1558 pairs,
		// one codeword each, which fills the 144 x 144 symbol without padding.
		for (int i = 0; i < f.digitCount; ++i) text.push_back(static_cast<char>('0' + i % 10));
		// Rows whose width is not a multiple of 4 carry filler bits in their last hex digit: an 18
		// module row has 5 digits, 20 bits, and ToBitMatrix drops the last two.
		const BitMatrix expected = DataMatrix::Testing::ToBitMatrix({f.name, f.width, f.height, text.c_str(), f.rows});
		Writer w;
		// Fixing the size matters for fixtures that are not the automatic choice, such as the
		// rectangles and the 600 digits in 72 x 72.
		w.setQuietZone(0).setMinSize(f.width, f.height).setMaxSize(f.width, f.height);
		const BitMatrix written = w.encode(Latin1(text), 0, 0);
		EXPECT_EQ(written, expected) << "written:\n" << ToString(written) << "zint:\n" << ToString(expected);
		EXPECT_EQ(DecodedBytes(written), text);
	}
}

// Texts chosen to drive each mode, GS1, macros and ECI, written in every shape and read back to the same
// bytes by the decoder, by the full read path on a rendered image, and by libdmtx's dmtxread.
TEST(DMWriterTest, RoundTrip)
{
	struct Case {
		const char* name;
		std::wstring text;
		CharacterSet encoding;
		bool gs1;
		int latch; // a codeword the data must contain (the mode latch), 0: none
	};
	// Steps of 37 modulo 128 give 0x80, 0xA5, 0xCA, 0xEF, 0x94 and so on. As 37 is odd, the 40
	// bytes are all different, and each would need two codewords in ASCII mode, which favours Base
	// 256.
	std::string binary;
	for (int i = 0; i < 40; ++i) binary.push_back(static_cast<char>(0x80 + (i * 37) % 128));
	std::wstring longMixed;
	while (longMixed.size() < 400) longMixed += L"Lot 4711-B: ABCDEFGHIJKL qty 00012345, note: the quick brown fox; ";
	// Some literals are split after a hex escape because the escape takes in every hex digit that
	// follows: \x1D directly before 21 or ABC would be read as one larger number. The long mixed
	// text ends up with 7 copies of 66 characters, 462 in all.
	const std::vector<Case> cases = {
		{"digits", L"01234567890123456789012345678901", CharacterSet::Unknown, false, 0},
		{"c40", L"ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789", CharacterSet::Unknown, false, 230},
		{"text", L"the quick brown fox jumps over the lazy dog", CharacterSet::Unknown, false, 239},
		{"x12", L"ABC*DEF>GHI\rJKL*MNO>PQR*STU", CharacterSet::Unknown, false, 238},
		{"edifact", L"EDI;<=>?@[\\]^:;<=>?@[\\]^ABC:", CharacterSet::Unknown, false, 240},
		{"base256", Latin1(binary), CharacterSet::Unknown, false, 231},
		{"mixed", L"Invoice 2024-001 ABCDEFGHIJK qty 123456 the lazy dog\u00E9\u00E8\u00EA\u00EB END*>*",
		 CharacterSet::Unknown, false, 0},
		{"long mixed", longMixed, CharacterSet::Unknown, false, 0},
		{"latin-1", L"\u00C6r\u00F8sk\u00F8bing \u00C4\u00D6\u00DC \u00E0\u00E9\u00EE", CharacterSet::Unknown, false,
		 0},
		{"upper shift", L"A\u00C9B", CharacterSet::Unknown, false, 235},
		{"latin-1 eci", L"\u00C6r\u00F8sk\u00F8bing \u00C4\u00D6\u00DC \u00E0\u00E9\u00EE", CharacterSet::ISO8859_1,
		 false, 241},
		{"utf-8 eci", L"Gr\u00FC\u00DFe \u65E5\u672C \u041F\u0440\u0438\u0432\u0435\u0442", CharacterSet::UTF8, false,
		 241},
		{"gs1",
		 L"0109501101530003172101311015AB12\x1D"
		 L"21XYZ987",
		 CharacterSet::Unknown, true, 232},
		{"macro 05",
		 L"[)>\x1E"
		 L"05\x1D"
		 L"ABC123\x1E\x04",
		 CharacterSet::Unknown, false, 236},
		{"macro 06",
		 L"[)>\x1E"
		 L"06\x1D"
		 L"12345678\x1E\x04",
		 CharacterSet::Unknown, false, 237},
	};

	// Looked up once, before the loops. Without the tool, the checks with the decoder and the
	// image reader still run for each case.
	const bool haveDmtx = HaveTool("dmtxread");
	TempDir dir;
	int fileNo = 0;
	for (const auto& c : cases) {
		for (auto shape : {SymbolShape::Any, SymbolShape::Square, SymbolShape::Rectangle}) {
			SCOPED_TRACE(::testing::Message() << c.name << ", shape " << static_cast<int>(shape));
			const std::string bytes = c.encoding == CharacterSet::Unknown
										  ? std::string(c.text.begin(), c.text.end())
										  : TextEncoder::FromUnicode(c.text, c.encoding);
			// GS separators are FNC1 codewords, which the decoder gives back as GS
			Writer w;
			w.setShape(shape).setEncoding(c.encoding).setGs1(c.gs1).setQuietZone(0);
			BitMatrix symbol;
			try {
				symbol = w.encode(c.text, 0, 0);
			} catch (const std::invalid_argument& e) {
				// only texts longer than the largest rectangle (49 data codewords) may fail
				ASSERT_EQ(shape, SymbolShape::Rectangle) << e.what();
				// Encoding again without a shape limit gives the size of the smallest symbol of
				// any shape. More than 49 data codewords there confirms that the text really was
				// too long for a rectangle, so other failures are not excused.
				EXPECT_GT(Encode(c.text, c.encoding, SymbolShape::Any, -1, -1, -1, -1, c.gs1).size(), 49u) << e.what();
				continue;
			}
			if (shape == SymbolShape::Square) {
				EXPECT_EQ(symbol.width(), symbol.height());
			}
			if (shape == SymbolShape::Rectangle) {
				EXPECT_GT(symbol.width(), symbol.height());
			}
			if (c.latch) {
				// The symbol does not expose its data codewords, so the text is encoded again with
				// the same settings. The whole list is searched because a mode latch can come
				// after ASCII codewords.
				auto cw = Encode(c.text, c.encoding, shape, -1, -1, -1, -1, c.gs1);
				EXPECT_NE(std::find(cw.begin(), cw.end(), c.latch), cw.end()) << "no codeword " << c.latch;
			}

			const auto decoded = Decode(symbol);
			ASSERT_TRUE(decoded.isValid()) << ToString(decoded.error);
			EXPECT_EQ(std::string(decoded.content.bytes.asString()), bytes);
			EXPECT_EQ(decoded.content.text(TextMode::Decoded), ToUtf8(c.text));
			// These are the modifiers of the symbology identifiers ]d2, for a symbol with FNC1 in
			// first position, and ]d1, for plain ECC 200.
			EXPECT_EQ(decoded.content.identifier.modifier, c.gs1 ? '2' : '1');

			const auto read = ReadImage(symbol);
			ASSERT_EQ(read.size(), 1u);
			EXPECT_EQ(std::string(read[0].bytes().asString()), bytes);

			if (haveDmtx) {
				// The running number gives every image its own name, so no case can read the file
				// of an earlier one.
				const std::string file = (dir.path / ("dm" + std::to_string(fileNo++) + ".pbm")).string();
				SaveAsPBM(Render(symbol), file);
				// Starts from the encoded bytes and is adapted to what dmtxread prints. For UTF-8,
				// whose ECI value is 26, a byte 0x1A is put in front; for ISO 8859-1 it is 0x03.
				std::string expected = bytes;
				if (c.gs1) std::erase(expected, '\x1D'); // dmtxread drops FNC1
				// dmtxread prints an ECI designator as one byte of its value
				if (c.encoding != CharacterSet::Unknown)
					expected.insert(0, 1, static_cast<char>(ToInt(ToECI(c.encoding))));
				// The option -N1 ends the scan after one symbol. The output is compared byte for
				// byte, with no line feed trimmed.
				EXPECT_EQ(RunCommand("dmtxread -N1 " + file), expected);
			}
		}
	}
	// Has to stay last: the skip returns from the test, so placed earlier it would also drop the
	// checks that need no tool.
	if (!haveDmtx) GTEST_SKIP() << "dmtxread (dmtx-utils) is not installed: only Symbra's readers were checked";
}

// Texts that fill each size to the last codeword choose that size; one more digit needs the next.
TEST(DMWriterTest, CapacityOfEverySize)
{
	for (size_t i = 0; i < std::size(SYMBOL_SIZES); ++i) {
		const auto& info = SYMBOL_SIZES[i];
		SCOPED_TRACE(::testing::Message() << info.symbolWidth() << "x" << info.symbolHeight());
		// Sizes of both shapes can hold the same number of codewords, as 12 x 12 and 18 x 8 both
		// hold 5. Fixing the shape makes the expected size unique.
		const auto shape = info.isRect ? SymbolShape::Rectangle : SymbolShape::Square;
		Writer w;
		w.setShape(shape).setQuietZone(0);
		std::wstring digits;
		// Two digits share one codeword, so twice the capacity fills the symbol exactly: 3
		// codewords take the 6 digits 074185.
		for (int k = 0; k < 2 * info.dataCodewords; ++k) digits.push_back(L'0' + (k * 7) % 10);
		const BitMatrix symbol = w.encode(digits, 0, 0);
		EXPECT_EQ(symbol.width(), info.symbolWidth());
		EXPECT_EQ(symbol.height(), info.symbolHeight());
		EXPECT_EQ(DecodedBytes(symbol), ToUtf8(digits));

		// The odd digit has no partner and takes a codeword of its own, so the text needs exactly
		// one more than this size holds.
		digits += L"5";
		// Null for the largest size of each shape, where the error must report 50 codewords for
		// rectangles and 1559 for squares.
		const SymbolInfo* next = SymbolInfo::Lookup(info.dataCodewords + 1, shape);
		if (next) {
			EXPECT_EQ(w.encode(digits, 0, 0).width(), next->symbolWidth());
		} else {
			ExpectInvalidArgument([&] { w.encode(digits, 0, 0); },
								  "Can't find a symbol arrangement that matches the message. Data codewords: " +
									  std::to_string(info.dataCodewords + 1));
		}
	}
}

TEST(DMWriterTest, OutputSizeAndInputForms)
{
	Writer w;
	EXPECT_EQ(w.encode(L"12", 0, 0).width(), 12); // 10 x 10 and the default quiet zone of 1
	// A requested size larger than the symbol is met exactly, even when it is not square.
	const BitMatrix scaled = w.encode(L"12", 100, 50);
	EXPECT_EQ(scaled.width(), 100);
	EXPECT_EQ(scaled.height(), 50);
	w.setQuietZone(0);
	EXPECT_EQ(w.encode(L"12", 0, 0).height(), 10);
	// The setters change w itself, so the rectangle setting would remain in force for the calls
	// below if it were not set back to Any.
	EXPECT_EQ(w.setShape(SymbolShape::Rectangle).encode(L"12", 0, 0).width(), 18);
	// UTF-8 and wide input give the same symbol
	w.setShape(SymbolShape::Any).setEncoding(CharacterSet::UTF8);
	// The literal is split before the letter e, which would otherwise count as another hex digit
	// of \x9F. The bytes are the UTF-8 forms of U+00FC, U+00DF and U+65E5 from the wide literal.
	EXPECT_EQ(w.encode(std::string("Gr\xC3\xBC\xC3\x9F"
								   "e \xE6\x97\xA5"),
					   0, 0),
			  w.encode(L"Gr\u00FC\u00DFe \u65E5", 0, 0));
}

TEST(DMWriterTest, Errors)
{
	// Shared by many of the checks below, so it must remain usable after a throw. Checks that need
	// other settings use a temporary Writer and leave this one at its defaults.
	Writer w;
	ExpectInvalidArgument([&] { w.encode(L"", 0, 0); }, "Found empty contents");
	ExpectInvalidArgument([&] { w.encode(L"A", -1, 0); }, "Requested dimensions are invalid");
	ExpectInvalidArgument([&] { w.encode(L"A", 0, -1); }, "Requested dimensions are invalid");
	ExpectInvalidArgument([&] { Writer().setQuietZone(-1).encode(L"A", 0, 0); }, "Requested quiet zone is invalid");
	// 3117 digits make 1558 pairs and one single digit, 1559 codewords, one more than the largest
	// symbol holds.
	ExpectInvalidArgument([&] { w.encode(std::wstring(3117, L'1'), 0, 0); },
						  "Can't find a symbol arrangement that matches the message. Data codewords: 1559");
	// Texts past what the largest symbol can hold are refused before they are encoded, with the codewords
	// they need at least (two digits a codeword; a macro header and trailer in one).
	ExpectInvalidArgument([&] { w.encode(std::wstring(100001, L'1'), 0, 0); },
						  "Can't find a symbol arrangement that matches the message. Data codewords: 50001");
	// The 7 characters of the header and the 2 of the trailer cost one codeword together. Hence
	// 3114 digits need 1557 + 1 = 1558 codewords and still fit, while 3116 digits need 1558 + 1 =
	// 1559.
	const std::wstring macroHead = L"[)>\x1E"
								   L"05\x1D",
					   macroTail = L"\x1E\x04";
	EXPECT_EQ(Writer().setQuietZone(0).encode(macroHead + std::wstring(3114, L'1') + macroTail, 0, 0).width(), 144);
	ExpectInvalidArgument([&] { w.encode(macroHead + std::wstring(3116, L'1') + macroTail, 0, 0); },
						  "Can't find a symbol arrangement that matches the message. Data codewords: 1559");
	// The same 3116 digits fit without the macro, so the early refusal must not reject a text that
	// fills the symbol exactly.
	EXPECT_EQ(Writer().setQuietZone(0).encode(std::wstring(3116, L'1'), 0, 0).width(), 144);
	ExpectInvalidArgument([&] { Writer().setMinSize(30, 30).setMaxSize(20, 20).encode(L"A", 0, 0); },
						  "Can't find a symbol arrangement that matches the message. Data codewords: 1");
	// 40 digits need 20 codewords, but the largest rectangle within 26 x 26 is 26 x 12 with 16. A
	// square would fit, so this also shows that the shape is not relaxed.
	ExpectInvalidArgument(
		[&] { Writer().setShape(SymbolShape::Rectangle).setMaxSize(26, 26).encode(std::wstring(40, L'1'), 0, 0); },
		"Can't find a symbol arrangement that matches the message. Data codewords: 20");
	ExpectInvalidArgument([&] { Writer().setEncoding(CharacterSet::ISO8859_1).encode(L"\u65E5", 0, 0); },
						  "Unexpected charcode");
	// The narrow overload takes UTF-8, where the byte 0xFF cannot occur.
	ExpectInvalidArgument([&] { w.encode(std::string("A\xFF"), 0, 0); }, "Unexpected charcode");

	// Four codewords do not match the first size, which holds 3, so the count is refused. They do
	// match the made-up size below, which lets that call get past the count check and fail on its
	// 6 check codewords per block.
	ByteArray codewords = {129, 129, 129, 129};
	ExpectInvalidArgument([&] { EncodeECC200(codewords, SYMBOL_SIZES[0]); },
						  "The number of codewords does not match the selected symbol");
	const SymbolInfo odd{false, 4, 6, 8, 8, 1, 4, 6};
	ExpectInvalidArgument([&] { EncodeECC200(codewords, odd); },
						  "Illegal number of error correction codewords specified: 6");
}
