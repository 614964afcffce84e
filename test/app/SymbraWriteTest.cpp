// The command-line tool is not part of the library: its write command is compiled into this test so that
// it runs in-process.
#include "../../app/SymbraWrite.cpp"

#include "ImageLoader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct Outcome {
	int rc;
	std::string out;
	std::string err;
};

Outcome Write(std::vector<std::string> args)
{
	args.insert(args.begin(), "write");
	std::vector<char*> argv;
	for (auto& a : args) argv.push_back(a.data());
	argv.push_back(nullptr);
	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	int rc = RunWrite(static_cast<int>(args.size()), argv.data());
	std::string out = testing::internal::GetCapturedStdout();
	std::string err = testing::internal::GetCapturedStderr();
	return {rc, out, err};
}

std::string ReadFile(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SymbraWriteTest : public testing::Test {
protected:
	fs::path dir;
	void SetUp() override
	{
		dir = fs::temp_directory_path() / ("symbra-write-" + std::to_string(getpid()));
		fs::create_directories(dir);
	}
	void TearDown() override
	{
		std::error_code ec;
		fs::remove_all(dir, ec);
	}
	std::string file(const std::string& name) const { return (dir / name).string(); }
};

} // namespace

TEST_F(SymbraWriteTest, OutputFollowsTheFileExtension)
{
	const std::string text = "Hello, Symbra!";
	const BitMatrix expected = QRCode::Writer().encode(text, 120, 120);

	auto r = Write({"--format", "QRCode", "--size", "120x120", "--out", file("a.png"), text});
	ASSERT_EQ(r.rc, 0) << r.err;
	EXPECT_TRUE(r.out.empty());
	Support::LoadedImage img;
	std::string error;
	ASSERT_TRUE(Support::LoadImage(file("a.png"), img, error)) << error;
	ASSERT_EQ(img.width, expected.width());
	ASSERT_EQ(img.height, expected.height());
	ASSERT_EQ(img.channels, 1);
	for (int y = 0; y < img.height; ++y)
		for (int x = 0; x < img.width; ++x)
			ASSERT_EQ(img.pixels[y * img.width + x], expected.get(x, y) ? 0 : 255) << x << "," << y;

	for (const char* ext : {"pgm", "PBM"}) {
		std::string path = file(std::string("a.") + ext);
		ASSERT_EQ(Write({"--format", "QRCode", "--size", "120", "--out", path, text}).rc, 0);
		SaveAsPBM(expected, file("ref.pgm"));
		EXPECT_EQ(ReadFile(path), ReadFile(file("ref.pgm"))) << ext;
	}

	ASSERT_EQ(Write({"--format", "QRCode", "--size=120x120", "--out=" + file("a.svg"), text}).rc, 0);
	EXPECT_EQ(ReadFile(file("a.svg")), ToSVG(expected));

	ASSERT_EQ(Write({"--format", "QRCode", "--out", file("a.txt"), text}).rc, 0);
	EXPECT_EQ(ParseBitMatrix(ReadFile(file("a.txt"))), QRCode::Writer().encode(text, 0, 0));

	// Without --out: compact text on standard output.
	r = Write({"--format", "qr-code", text});
	EXPECT_EQ(r.rc, 0);
	EXPECT_EQ(r.out, ToString(QRCode::Writer().encode(text, 0, 0), false));
	r = Write({"--format", "QRCode", "--invert", text});
	EXPECT_EQ(r.out, ToString(QRCode::Writer().encode(text, 0, 0), true));
}

TEST_F(SymbraWriteTest, SettingsAndTextSources)
{
	auto terminal = [](const BitMatrix& m) { return ToString(m, false); };

	// --ecc 0-8 maps to L, L, L, M, M, Q, Q, H, H
	const QRCode::ErrorCorrectionLevel levels[] = {
		QRCode::ErrorCorrectionLevel::Low,      QRCode::ErrorCorrectionLevel::Low,
		QRCode::ErrorCorrectionLevel::Low,      QRCode::ErrorCorrectionLevel::Medium,
		QRCode::ErrorCorrectionLevel::Medium,   QRCode::ErrorCorrectionLevel::Quartile,
		QRCode::ErrorCorrectionLevel::Quartile, QRCode::ErrorCorrectionLevel::High,
		QRCode::ErrorCorrectionLevel::High};
	for (int ecc = 0; ecc <= 8; ++ecc) {
		auto r = Write({"--format", "QRCode", "--ecc", std::to_string(ecc), "ECC TEST"});
		EXPECT_EQ(r.out, terminal(QRCode::Writer().setLevel(levels[ecc]).encode("ECC TEST", 0, 0))) << ecc;
	}

	auto r = Write({"--format", "QRCode", "--margin", "0", "--encoding", "utf8", "\xc3\xa9t\xc3\xa9"});
	EXPECT_EQ(
		r.out,
		terminal(QRCode::Writer().setQuietZone(0).setEncoding(CharacterSet::UTF8).encode(L"\u00e9t\u00e9", 0, 0)));

	// text from a file, byte for byte (the final line feed included)
	{
		std::ofstream(file("in.txt"), std::ios::binary) << "two\nlines\n";
	}
	r = Write({"--format", "QRCode", "--input", file("in.txt")});
	EXPECT_EQ(r.rc, 0) << r.err;
	EXPECT_EQ(r.out, terminal(QRCode::Writer().encode(std::string("two\nlines\n"), 0, 0)));

	// a text that looks like an option, after --
	r = Write({"--format", "QRCode", "--", "-x"});
	EXPECT_EQ(r.out, terminal(QRCode::Writer().encode(std::string("-x"), 0, 0)));

	r = Write({"--help"});
	EXPECT_EQ(r.rc, 0);
	EXPECT_NE(r.out.find("usage: symbra write"), std::string::npos);
}

TEST_F(SymbraWriteTest, ErrorsAreOneLineAndExitCodeTwo)
{
	struct Case {
		std::vector<std::string> args;
		std::string message;
	};
	const std::string tooLong(3000, 'a');
	const std::string missingDir = file("missing/x.png");
	const Case cases[] = {
		{{"x"}, "missing --format (supported: QRCode)"},
		{{"--format", "QRCode"}, "no text given (pass TEXT, --input FILE or - for standard input)"},
		{{"--format", "QRCode", "a", "b"}, "more than one text given (pass one of TEXT, --input FILE or -)"},
		{{"--format", "Klingon", "x"}, "unknown format 'Klingon' (supported: QRCode)"},
		{{"--format", "MaxiCode", "x"}, "format MaxiCode cannot be written (supported: QRCode)"},
		{{"--format", "QRCode", "--ecc", "9", "x"}, "--ecc must be between 0 and 8"},
		{{"--format", "QRCode", "--ecc", "1x", "x"}, "invalid number '1x' for --ecc"},
		{{"--format", "QRCode", "--encoding", "EBCDIC", "x"}, "unknown encoding 'EBCDIC'"},
		{{"--format", "QRCode", "--out", "a.gif", "x"},
		 "unknown output format '.gif' (use .png, .svg, .pbm, .pgm or .txt)"},
		{{"--format", "QRCode", "--out", missingDir, "x"},
		 "cannot write '" + missingDir + "': No such file or directory"},
		{{"--format", "QRCode", "--input", file("none.txt")},
		 "cannot read '" + file("none.txt") + "': No such file or directory"},
		{{"--format", "QRCode", "--frobnicate", "x"}, "unknown option --frobnicate"},
		{{"--format", "QRCode", "--size"}, "missing value for --size"},
		{{"--format", "QRCode", tooLong}, "cannot encode the text as QRCode: Data too big"},
		{{"--format", "QRCode", "--margin", "-1", "x"},
		 "cannot encode the text as QRCode: Requested quiet zone is invalid"},
		{{"--format", "QRCode", "--size", "-10x10", "x"},
		 "cannot encode the text as QRCode: Requested dimensions are invalid"},
		{{"--format", "QRCode", ""}, "cannot encode the text as QRCode: Found empty contents"},
		{{"--format", "QRCode", "--encoding", "ASCII", "caf\xc3\xa9"},
		 "cannot encode the text as QRCode: Unexpected charcode (the text is not valid UTF-8 or holds a character "
		 "that ASCII cannot represent)"},
		{{"--format", "QRCode", "\xe6\x97\xa5"},
		 "cannot encode the text as QRCode: Unexpected charcode (the text is not valid UTF-8 or holds a character "
		 "that ISO-8859-1 cannot represent)"},
		{{"--format", "QRCode", "ab\xff"},
		 "cannot encode the text as QRCode: Unexpected charcode (the text is not valid UTF-8 or holds a character "
		 "that ISO-8859-1 cannot represent)"},
	};
	// A file that opens but cannot take the data: every output reports it.
	for (const char* ext : {"png", "svg", "pgm", "txt"}) {
		std::string path = file(std::string("full.") + ext);
		fs::create_symlink("/dev/full", path);
		auto r = Write({"--format", "QRCode", "--out", path, "x"});
		EXPECT_EQ(r.rc, 2) << ext;
		EXPECT_EQ(r.err.rfind("symbra write: cannot write '" + path + "'", 0), 0u) << r.err;
		EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
	}

	for (const auto& c : cases) {
		auto r = Write(c.args);
		EXPECT_EQ(r.rc, 2) << c.message;
		EXPECT_EQ(r.err, "symbra write: " + c.message + "\n");
		EXPECT_TRUE(r.out.empty()) << c.message;
	}
	EXPECT_FALSE(fs::exists(missingDir));
}
