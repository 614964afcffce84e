#include "oned/ODMultiUPCEANReader.h"

#include "Code128Runs.h"
#include "GTIN.h"
#include "ReadBarcode.h"
#include "oned/ODUPCEANCommon.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace Symbra;
using namespace Symbra::OneD;
using namespace Symbra::OneD::UPCEANCommon;
using Symbra::Testing::RenderRows;
using Symbra::Testing::RowFromModules;

namespace {

using Modules = std::vector<int>;

void Append(Modules& m, const std::array<int, 4>& digit, bool g = false)
{
	for (int i = 0; i < 4; ++i) m.push_back(digit[g ? 3 - i : i]);
}

int D(char c) { return c - '0'; }

// Module widths (bar first) of an EAN-13 of 13 digits, taken as given (a wrong check digit stays wrong).
Modules EAN13Modules(const std::string& d)
{
	Modules m = {1, 1, 1};
	const int parities = FIRST_DIGIT_PARITIES[D(d[0])];
	for (int i = 1; i <= 6; ++i) Append(m, L_PATTERNS[D(d[i])], (parities >> (6 - i)) & 1);
	m.insert(m.end(), {1, 1, 1, 1, 1});
	for (int i = 7; i <= 12; ++i) Append(m, L_PATTERNS[D(d[i])]);
	m.insert(m.end(), {1, 1, 1});
	return m;
}

Modules EAN8Modules(const std::string& d)
{
	Modules m = {1, 1, 1};
	for (int i = 0; i < 4; ++i) Append(m, L_PATTERNS[D(d[i])]);
	m.insert(m.end(), {1, 1, 1, 1, 1});
	for (int i = 4; i < 8; ++i) Append(m, L_PATTERNS[D(d[i])]);
	m.insert(m.end(), {1, 1, 1});
	return m;
}

// UPC-E of 8 digits: number system, six digits, check digit (the last two give the parities).
Modules UPCEModules(const std::string& d)
{
	Modules m = {1, 1, 1};
	const int parities = NUMSYS_AND_CHECK_DIGIT_PATTERNS[10 * D(d[0]) + D(d[7])];
	for (int i = 1; i <= 6; ++i) Append(m, L_PATTERNS[D(d[i])], (parities >> (6 - i)) & 1);
	m.insert(m.end(), {1, 1, 1, 1, 1, 1});
	return m;
}

// An add-on of 2 or 5 digits behind a symbol, `gap` modules away. `parityXor` spoils the parities.
void AppendAddOn(Modules& m, const std::string& d, int gap = 9, int parityXor = 0)
{
	int parities;
	if (d.size() == 2) {
		parities = (D(d[0]) * 10 + D(d[1])) % 4;
	} else {
		constexpr int ADDON5[] = {0x18, 0x14, 0x12, 0x11, 0x0C, 0x06, 0x03, 0x0A, 0x09, 0x05};
		parities = ADDON5[(3 * (D(d[0]) + D(d[2]) + D(d[4])) + 9 * (D(d[1]) + D(d[3]))) % 10];
	}
	parities ^= parityXor;
	const int n = static_cast<int>(d.size());
	m.insert(m.end(), {gap, 1, 1, 2});
	for (int i = 0; i < n; ++i) {
		if (i > 0) m.insert(m.end(), {1, 1});
		Append(m, L_PATTERNS[D(d[i])], (parities >> (n - 1 - i)) & 1);
	}
}

RunRow Row(const Modules& m, int module = 2, int quiet = 10) { return RowFromModules(m, module, quiet); }

Result DecodeRow(const RunRow& row, const ReaderOptions& opts = {})
{
	MultiUPCEANReader reader(opts);
	PatternView view(row);
	std::unique_ptr<RowReader::DecodingState> state;
	return reader.decodePattern(5, view, state);
}

std::string Bytes(const Result& r) { return std::string(r.bytes().begin(), r.bytes().end()); }

ReaderOptions Opts(BarcodeFormats formats, AddOnPolicy addOn = AddOnPolicy::Skip)
{
	ReaderOptions o;
	o.setEnabledFormats(formats).setAddOnPolicy(addOn);
	return o;
}

} // namespace

TEST(ODMultiUPCEANReaderTest, ConvertUPCEtoUPCA)
{
	EXPECT_EQ(ConvertUPCEtoUPCA(std::string("01234565")), "012345000065");
	EXPECT_EQ(ConvertUPCEtoUPCA(std::string("0123450")), "01200000345");
	EXPECT_EQ(ConvertUPCEtoUPCA(std::string("01234517")), "012100003457");
	EXPECT_EQ(ConvertUPCEtoUPCA(std::string("11234538")), "112300000458");
	EXPECT_EQ(ConvertUPCEtoUPCA(std::string("01234523")), "012200003453");
	EXPECT_EQ(ConvertUPCEtoUPCA(std::string("01234538")), "012300000458");
	EXPECT_EQ(ConvertUPCEtoUPCA(std::string("01234549")), "012340000059");
	EXPECT_EQ(ConvertUPCEtoUPCA(std::string("01234599")), "012345000099");
	EXPECT_EQ(ConvertUPCEtoUPCA(std::string("123456")), "123456"); // too short: unchanged
	EXPECT_EQ(ConvertUPCEtoUPCA(std::wstring(L"01234565")), L"012345000065");
}

TEST(ODMultiUPCEANReaderTest, Symbologies)
{
	struct Case {
		Modules modules;
		BarcodeFormat format;
		const char* text;
		const char* identifier;
	};
	const Case cases[] = {
		{EAN13Modules("4006381333931"), BarcodeFormat::EAN13, "4006381333931", "]E0"},
		{EAN13Modules("0036000291452"), BarcodeFormat::UPCA, "036000291452", "]E0"},
		{EAN8Modules("96385074"), BarcodeFormat::EAN8, "96385074", "]E4"},
		{UPCEModules("01234565"), BarcodeFormat::UPCE, "01234565", "]E0"},
		{UPCEModules("11234538"), BarcodeFormat::UPCE, "11234538", "]E0"}, // number system 1
	};
	for (const auto& c : cases) {
		for (int module : {1, 2, 3, 7}) {
			const auto row = Row(c.modules, module);
			const auto r = DecodeRow(row);
			ASSERT_TRUE(r.isValid()) << c.text << " module " << module;
			EXPECT_EQ(r.format(), c.format);
			EXPECT_EQ(Bytes(r), c.text);
			EXPECT_EQ(r.symbologyIdentifier(), c.identifier);
			int width = 0;
			for (int w : c.modules) width += w;
			EXPECT_EQ(r.position().topLeft(), PointI(10 * module, 5));
			EXPECT_EQ(r.position().topRight(), PointI((10 + width) * module - 1, 5));
		}
	}
}

TEST(ODMultiUPCEANReaderTest, EnabledFormats)
{
	const auto upcA = Row(EAN13Modules("0036000291452"));
	const auto ean13 = Row(EAN13Modules("4006381333931"));

	auto r = DecodeRow(upcA, Opts(BarcodeFormat::EAN13));
	EXPECT_EQ(r.format(), BarcodeFormat::EAN13);
	EXPECT_EQ(Bytes(r), "0036000291452");

	r = DecodeRow(upcA, Opts(BarcodeFormat::UPCA));
	EXPECT_EQ(r.format(), BarcodeFormat::UPCA);
	EXPECT_EQ(Bytes(r), "036000291452");

	EXPECT_FALSE(DecodeRow(ean13, Opts(BarcodeFormat::UPCA)).isValid());
	EXPECT_FALSE(DecodeRow(ean13, Opts(BarcodeFormat::EAN8 | BarcodeFormat::UPCE)).isValid());
	EXPECT_FALSE(DecodeRow(Row(EAN8Modules("96385074")), Opts(BarcodeFormat::EAN13)).isValid());
	EXPECT_FALSE(DecodeRow(Row(UPCEModules("01234565")), Opts(BarcodeFormat::EAN13 | BarcodeFormat::EAN8)).isValid());
	EXPECT_TRUE(DecodeRow(Row(UPCEModules("01234565")), Opts(BarcodeFormat::UPCE)).isValid());
}

TEST(ODMultiUPCEANReaderTest, CheckDigit)
{
	// A wrong check digit gives a result carrying a checksum error.
	auto r = DecodeRow(Row(EAN13Modules("4006381333932")));
	EXPECT_FALSE(r.isValid());
	EXPECT_EQ(r.error().kind(), Error::Checksum);
	EXPECT_EQ(Bytes(r), "4006381333932");

	r = DecodeRow(Row(EAN8Modules("96385075")));
	EXPECT_EQ(r.error().kind(), Error::Checksum);

	// UPC-E: the check digit is tested on the UPC-A expansion (012345000065 is valid, 012345000064 is not).
	EXPECT_TRUE(GTIN::IsCheckDigitValid(std::string("012345000065")));
	r = DecodeRow(Row(UPCEModules("01234564")));
	EXPECT_EQ(Bytes(r), "01234564");
	EXPECT_EQ(r.error().kind(), Error::Checksum);
}

TEST(ODMultiUPCEANReaderTest, AddOns)
{
	struct Case {
		Modules main;
		const char* text;
		const char* addOn;
		const char* identifier; // with the add-on
	};
	const Case cases[] = {
		{EAN13Modules("4006381333931"), "4006381333931", "52495", "]E3"},
		{EAN13Modules("4006381333931"), "4006381333931", "07", "]E3"},
		{EAN13Modules("0036000291452"), "036000291452", "12", "]E3"},
		{EAN8Modules("96385074"), "96385074", "99991", "]E4"}, // EAN-8 keeps its modifier
		{UPCEModules("01234565"), "01234565", "53", "]E3"},
	};
	for (const auto& c : cases) {
		Modules m = c.main;
		AppendAddOn(m, c.addOn);
		const auto row = Row(m);

		auto r = DecodeRow(row); // default policy Skip: the add-on is not looked for
		ASSERT_TRUE(r.isValid()) << c.text;
		EXPECT_EQ(Bytes(r), c.text);

		for (auto policy : {AddOnPolicy::Optional, AddOnPolicy::Mandatory}) {
			r = DecodeRow(row, Opts({}, policy));
			ASSERT_TRUE(r.isValid()) << c.text << " + " << c.addOn;
			EXPECT_EQ(Bytes(r), std::string(c.text) + " " + c.addOn);
			EXPECT_EQ(r.symbologyIdentifier(), c.identifier);
			EXPECT_EQ(GTIN::EanAddOn(r), c.addOn);
			int width = 0;
			for (int w : m) width += w;
			EXPECT_EQ(r.position().topRight().x, (10 + width) * 2 - 1); // the position includes the add-on
		}

		// Without an add-on: Optional reads the symbol alone, Mandatory rejects it.
		const auto alone = Row(c.main);
		EXPECT_EQ(Bytes(DecodeRow(alone, Opts({}, AddOnPolicy::Optional))), c.text);
		EXPECT_FALSE(DecodeRow(alone, Opts({}, AddOnPolicy::Mandatory)).isValid());
	}
}

TEST(ODMultiUPCEANReaderTest, BadAddOnsAreIgnored)
{
	const auto main = EAN13Modules("4006381333931");
	auto withAddOn = [&](const std::string& d, int gap, int parityXor) {
		Modules m = main;
		AppendAddOn(m, d, gap, parityXor);
		return DecodeRow(Row(m), Opts({}, AddOnPolicy::Optional));
	};
	EXPECT_EQ(Bytes(withAddOn("52495", 7, 0)), "4006381333931 52495");
	EXPECT_EQ(Bytes(withAddOn("52495", 12, 0)), "4006381333931 52495"); // the widest gap printed
	EXPECT_EQ(Bytes(withAddOn("52495", 14, 0)), "4006381333931");       // too far away
	EXPECT_EQ(Bytes(withAddOn("52495", 9, 1)), "4006381333931");        // parities do not give the check value
	EXPECT_EQ(Bytes(withAddOn("07", 9, 2)), "4006381333931");           // parities are not the value mod 4

	// A damaged separator between add-on digits.
	Modules m = main;
	AppendAddOn(m, "52495");
	m[m.size() - 5] = 3;
	EXPECT_EQ(Bytes(DecodeRow(Row(m), Opts({}, AddOnPolicy::Optional))), "4006381333931");
	EXPECT_FALSE(DecodeRow(Row(m), Opts({}, AddOnPolicy::Mandatory)).isValid());

	// An add-on that touches the image border needs no space behind it; otherwise it needs 3 modules.
	m = main;
	AppendAddOn(m, "07");
	EXPECT_EQ(Bytes(DecodeRow(Row(m, 2, 0), Opts({}, AddOnPolicy::Optional))), "4006381333931 07");
	auto row = Row(m, 2, 2);
	row.insert(row.end(), {2, 20}); // a stray bar 2 modules behind the add-on
	EXPECT_EQ(Bytes(DecodeRow(row, Opts({}, AddOnPolicy::Optional))), "4006381333931");
	row[row.size() - 3] = 6; // 3 modules
	EXPECT_EQ(Bytes(DecodeRow(row, Opts({}, AddOnPolicy::Optional))), "4006381333931 07");
}

TEST(ODMultiUPCEANReaderTest, QuietZones)
{
	const auto ean13 = EAN13Modules("4006381333931");
	const auto upce = UPCEModules("01234565");
	// `left` / `right`: modules of space between the symbol and a stray bar; 0: the symbol touches the border.
	auto decode = [](const Modules& m, int left, int right) {
		RunRow row = {0};
		if (left) row.insert(row.end(), {2, static_cast<uint16_t>(left * 2)});
		for (int w : m) row.push_back(static_cast<uint16_t>(w * 2));
		if (right) row.insert(row.end(), {static_cast<uint16_t>(right * 2), 2});
		row.push_back(0);
		return DecodeRow(row);
	};
	EXPECT_TRUE(decode(ean13, 0, 0).isValid()); // both guards touch the image border
	EXPECT_TRUE(decode(ean13, 6, 3).isValid());
	EXPECT_FALSE(decode(ean13, 5, 3).isValid());
	EXPECT_FALSE(decode(ean13, 6, 2).isValid());
	EXPECT_TRUE(decode(upce, 6, 6).isValid());
	EXPECT_FALSE(decode(upce, 6, 5).isValid());
	EXPECT_TRUE(decode(upce, 6, 0).isValid());
	EXPECT_TRUE(decode(EAN8Modules("96385074"), 6, 3).isValid());
	EXPECT_FALSE(decode(EAN8Modules("96385074"), 6, 2).isValid());
}

TEST(ODMultiUPCEANReaderTest, DistortedWidths)
{
	// Ink spread: bars one pixel wider, spaces one narrower, at 4 px per module.
	auto row = Row(EAN13Modules("4006381333931"), 4);
	for (size_t i = 1; i + 1 < row.size(); ++i) row[i] = static_cast<uint16_t>(i % 2 ? row[i] + 1 : row[i] - 1);
	EXPECT_EQ(Bytes(DecodeRow(row)), "4006381333931");

	// One grey line through a UPC-A 978785231301 of 5 px modules blurred by 0.54 module, in 1/4 pixel units: its
	// 7s and 8s came out with the widths of 1s and 2s, whose edge-to-edge distances they share, and 912185231301
	// holds its check digit too. The guards show how much the blur took from the bars; measured against them the
	// digits are in doubt, and the misreading is not reported.
	const RunRow blurred = {245, 34, 13, 29, 55, 23, 16, 36, 30, 50, 31, 29, 30, 30, 30, 49, 32, 48, 31, 31, 29,
							30,  30, 52, 22, 41, 60, 24, 13, 22, 23, 13, 29, 37, 18, 41, 40, 22, 78, 22, 17, 41,
							40,  41, 17, 23, 75, 24, 20, 59, 41, 20, 19, 41, 40, 41, 18, 22, 17, 27, 251};
	EXPECT_NE(Bytes(DecodeRow(blurred)), "912185231301");
	// Bars uniformly wider or narrower (ink spread, a threshold off the middle) keep their digits, 1s, 2s, 7s and
	// 8s included (read as UPC-A: the leading 0 goes).
	for (int shift : {-3, -2, 2, 3})
		for (std::string digits : {"0978785231301", "0718271827188"}) {
			auto r = Row(EAN13Modules(digits), 10);
			for (size_t i = 1; i + 1 < r.size(); ++i) r[i] = static_cast<uint16_t>(i % 2 ? r[i] + shift : r[i] - shift);
			EXPECT_EQ(Bytes(DecodeRow(r)), digits.substr(1)) << digits << ", bars " << shift << " px wider";
		}

	// A corrupted middle guard or digit fails the symbol.
	auto m = EAN13Modules("4006381333931");
	m[28] = 3;
	EXPECT_FALSE(DecodeRow(Row(m)).isValid());
	m = EAN13Modules("4006381333931");
	m[4] = 3, m[5] = 3;
	EXPECT_FALSE(DecodeRow(Row(m)).isValid());

	// EAN-8 digits that do not have the guards' module size are rejected.
	m = EAN8Modules("96385074");
	for (int i = 3; i < 7; ++i) m[i] *= 2;
	EXPECT_FALSE(DecodeRow(Row(m)).isValid());
}

TEST(ODMultiUPCEANReaderTest, GoesOnBehindTheSymbol)
{
	// Two symbols on one row: after the first, `next` points behind it and the second is found from there.
	Modules m = EAN13Modules("4006381333931");
	m.push_back(12);
	const auto ean8 = EAN8Modules("96385074");
	m.insert(m.end(), ean8.begin(), ean8.end());
	const auto row = Row(m);

	ReaderOptions opts;
	MultiUPCEANReader reader(opts);
	std::unique_ptr<RowReader::DecodingState> state;
	PatternView view(row);
	auto r = reader.decodePattern(0, view, state);
	EXPECT_EQ(Bytes(r), "4006381333931");
	ASSERT_NE(view.count, 0);
	view.advance(2);
	view.extendToRowEnd();
	r = reader.decodePattern(0, view, state);
	EXPECT_EQ(Bytes(r), "96385074");

	// Nothing more: the view comes back empty.
	view.advance(2);
	view.extendToRowEnd();
	r = reader.decodePattern(0, view, state);
	EXPECT_FALSE(r.isValid());
	EXPECT_EQ(view.count, 0);
}

TEST(ODMultiUPCEANReaderTest, HostileRows)
{
	// Random and truncated rows never read past the row and rarely give anything.
	std::mt19937 rng(42);
	ReaderOptions opts;
	opts.setAddOnPolicy(AddOnPolicy::Optional).setSearchHard(true);
	MultiUPCEANReader reader(opts);
	int found = 0;
	for (int n = 0; n < 3000; ++n) {
		RunRow row(1 + 2 * (rng() % 60));
		for (auto& e : row) e = static_cast<uint16_t>(rng() % (n % 3 ? 4 : 12));
		if (n % 5 == 0) row.front() = 60;
		std::unique_ptr<RowReader::DecodingState> state;
		PatternView view(row);
		while (view.count > 0) {
			if (reader.decodePattern(0, view, state).isValid()) ++found;
			if (view.count == 0) break;
			view.advance(view.indexInRow() % 2 == 0 ? 2 : 1);
			view.extendToRowEnd();
		}
	}
	EXPECT_LT(found, 5);

	const auto full = Row(EAN13Modules("4006381333931"));
	for (size_t len = 1; len < full.size(); ++len) {
		RunRow row(full.begin(), full.begin() + len);
		EXPECT_FALSE(DecodeRow(row, Opts({}, AddOnPolicy::Optional)).isValid()) << len;
	}
}

TEST(ODMultiUPCEANReaderTest, ReadsImages)
{
	// Through the whole read path: upright, upside down (reversed pass) and turned.
	Modules m = EAN13Modules("4006381333931");
	AppendAddOn(m, "52495");
	int width = 0;
	const auto row = Row(m, 2);
	auto pixels = RenderRows(row, 40, width);

	ReaderOptions opts;
	opts.setEnabledFormats(BarcodeFormat::EAN13).setAddOnPolicy(AddOnPolicy::Optional);
	auto results = ReadBarcodes({pixels.data(), width, 40, ImageFormat::Lum}, opts);
	ASSERT_EQ(results.size(), 1u);
	EXPECT_EQ(results[0].text(), "4006381333931 52495");
	EXPECT_EQ(results[0].orientation(), 0);

	std::vector<uint8_t> flipped(pixels.rbegin(), pixels.rend());
	results = ReadBarcodes({flipped.data(), width, 40, ImageFormat::Lum}, opts);
	ASSERT_EQ(results.size(), 1u);
	EXPECT_EQ(results[0].text(), "4006381333931 52495");
	EXPECT_EQ(results[0].orientation(), 180);

	std::vector<uint8_t> turned(pixels.size());
	for (int y = 0; y < 40; ++y)
		for (int x = 0; x < width; ++x) turned[x * 40 + (39 - y)] = pixels[y * width + x];
	results = ReadBarcodes({turned.data(), 40, width, ImageFormat::Lum}, opts);
	ASSERT_EQ(results.size(), 1u);
	EXPECT_EQ(results[0].text(), "4006381333931 52495");
	EXPECT_EQ(results[0].orientation(), 90);
}
