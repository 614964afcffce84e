// End-to-end tests of the symbra command-line tool: output formats, exit codes and error messages. The tool
// is looked up next to this test in the build tree (../app/symbra); the tests are skipped without it. A
// cross-built tool is started through the emulator the build names in SYMBRA_TOOL_LAUNCHER (qemu-user).

#include <gtest/gtest.h>

#include "TestPaths.h"
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Expected output lines are built from this same string, because the tool prints each file name as
// it was given on the command line.
const std::string SAMPLES = Symbra::Test::SamplesDir();

#ifdef SYMBRA_TOOL_LAUNCHER
// The trailing space separates the launcher from the tool path. The value goes into the shell
// command unquoted, so it may carry arguments of its own.
const std::string LAUNCHER = SYMBRA_TOOL_LAUNCHER " ";
#else
const std::string LAUNCHER;
#endif

// Takes the running test binary's real path and strips the file name and its directory:
// /b/test/cli gives /b/app/symbra. If the link cannot be read the path is empty, which SetUp
// treats like a tool that was not built.
fs::path SymbraPath()
{
	std::error_code ec;
	auto self = fs::read_symlink("/proc/self/exe", ec);
	return ec ? fs::path() : self.parent_path().parent_path() / "app" / "symbra";
}

// The default status -1 also stands for a run without a normal exit, so it cannot match an exit
// code the tests expect.
struct CliRun {
	int status = -1;
	std::string out, err;
};

// Makes one shell word. Inside single quotes only the quote itself is special, so it closes the
// word, adds an escaped quote and reopens it: it's becomes 'it'\''s'. Other bytes pass unchanged,
// which JsonOutput needs for its odd file name.
std::string Quote(const std::string& s)
{
	std::string q = "'";
	for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
	return q + "'";
}

// Reads in binary, so bytes compare exactly. A file that cannot be opened gives an empty string,
// not an error.
std::string Slurp(const fs::path& p)
{
	std::ifstream in(p, std::ios::binary);
	return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SymbraCliTest : public testing::Test {
protected:
	fs::path symbra = SymbraPath();
	// Stays empty when SetUp skips. TearDown runs even then, and uses this to tell whether there
	// is a directory to remove.
	fs::path tmp;

	void SetUp() override
	{
		if (!fs::exists(symbra)) GTEST_SKIP() << "symbra not built at " << symbra;
		// The process id keeps test processes running at the same time apart. Tests within one
		// process reuse the name, which works because TearDown removes the directory after each.
		tmp = fs::temp_directory_path() / ("symbra-cli-test-" + std::to_string(getpid()));
		fs::create_directories(tmp);
	}
	void TearDown() override
	{
		if (!tmp.empty()) fs::remove_all(tmp);
	}

	// Callers must pass args as finished shell text, with every path already through Quote or
	// sample. Input defaults to /dev/null, so a tool that reads standard input sees its end at
	// once instead of waiting. Each run overwrites the out and err files, so their contents are
	// copied into the result.
	CliRun run(const std::string& args, const std::string& input = "/dev/null")
	{
		CliRun r;
		std::string cmd = LAUNCHER + Quote(symbra) + " " + args + " >" + Quote(tmp / "out") + " 2>" +
						  Quote(tmp / "err") + " <" + Quote(input);
		int rc = std::system(cmd.c_str());
		// system() returns a wait status, not the exit code: on Linux an exit with 2 arrives as
		// 512, and WEXITSTATUS gets the 2 back.
		r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
		r.out = Slurp(tmp / "out");
		r.err = Slurp(tmp / "err");
		return r;
	}

	std::string sample(const std::string& name) const { return Quote(SAMPLES + "/" + name); }

	fs::path writeFile(const std::string& name, const std::string& data)
	{
		auto p = tmp / name;
		// The temporary stream is destroyed at the end of this statement, which flushes and closes
		// the file before the tool opens it.
		std::ofstream(p, std::ios::binary) << data;
		return p;
	}
};

} // namespace

TEST_F(SymbraCliTest, VersionAndHelp)
{
	auto r = run("--version");
	EXPECT_EQ(r.status, 0);
	EXPECT_EQ(r.out, "symbra 2.3.0\n");

	r = run("--help");
	EXPECT_EQ(r.status, 0);
	EXPECT_NE(r.out.find("read"), std::string::npos);

	r = run("read --help");
	EXPECT_EQ(r.status, 0);
	EXPECT_NE(r.out.find("--formats"), std::string::npos);

	EXPECT_EQ(run("").status, 2);
	EXPECT_EQ(run("frobnicate").status, 2);
}

TEST_F(SymbraCliTest, ReadsAndReportsPerSymbol)
{
	auto file = SAMPLES + "/code128-seta-tab.png";
	auto r = run(Quote(file).insert(0, "read "));
	EXPECT_EQ(r.status, 0);
	// Control characters are named, so that every symbol takes one line.
	EXPECT_EQ(r.out, file + ": Code128: TAB<HT>SEP\n");
	EXPECT_EQ(r.err, "");

	r = run("read --text-mode hex " + Quote(file));
	EXPECT_EQ(r.out, file + ": Code128: 54 41 42 09 53 45 50\n");
	// Covers both ways of giving a value, with an equals sign and as the next argument. The
	// switches that reduce the search must not change the result for this upright image.
	r = run("read --text-mode=escaped --fast --no-rotate --no-invert --no-downscale --lines 3 " + Quote(file));
	EXPECT_EQ(r.out, file + ": Code128: TAB<HT>SEP\n");

	// Only the formats asked for.
	r = run("read --formats QRCode,EAN-13 " + Quote(file));
	EXPECT_EQ(r.status, 1);
	EXPECT_EQ(r.out, "");
	EXPECT_NE(r.err.find("no symbol found"), std::string::npos);
}

// Status 0 means every file gave a symbol, 1 that some file had none, and 2 that some file could
// not be read. The mixed run below has both problems and expects 2, so an error outranks a missing
// symbol.
TEST_F(SymbraCliTest, ExitStatus)
{
	const auto found = sample("code128-setc.png"), none = sample("none-noise.png");
	EXPECT_EQ(run("read " + found + " " + found).status, 0);
	EXPECT_EQ(run("read " + found + " " + none).status, 1);

	auto broken = writeFile("broken.png", "\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR");
	auto r = run("read " + found + " " + Quote(broken) + " " + none);
	EXPECT_EQ(r.status, 2);
	EXPECT_NE(r.err.find(broken.string() + ": invalid PNG"), std::string::npos) << r.err;
	EXPECT_NE(r.out.find("12345678901234"), std::string::npos); // the other files are still read

	r = run("read " + Quote((tmp / "missing.png").string()));
	EXPECT_EQ(r.status, 2);
	EXPECT_NE(r.err.find("missing.png: cannot open file"), std::string::npos);

	r = run("read " + Quote(writeFile("notes.txt", "hello").string()));
	EXPECT_EQ(r.status, 2);
	EXPECT_NE(r.err.find("notes.txt: unsupported file type"), std::string::npos);
}

TEST_F(SymbraCliTest, StandardInputFormatNamesAndPixelLimit)
{
	const auto file = SAMPLES + "/code128-setc.png";
	auto r = run("read -", file);
	EXPECT_EQ(r.status, 0) << r.err;
	EXPECT_EQ(r.out, "-: Code128: 12345678901234\n");
	// Standard input can be consumed only once, so naming it twice is an error.
	EXPECT_EQ(run("read - -", file).status, 2);

	// Names as the formats table writes them, alone or in lists; the help and errors list the names.
	for (std::string formats : {"'Code 128'", "'DataBar Limited, Code 128'", "'QRCode Code128'", "code-128"})
		EXPECT_EQ(run("read --formats " + formats + " " + Quote(file)).status, 0) << formats;
	const std::string help = run("read --help").out;
	EXPECT_NE(help.find("Aztec, Codabar, Code39"), std::string::npos) << help;
	EXPECT_NE(help.find("DataBarLimited"), std::string::npos) << help;
	// The message is searched for the lower-case spelling, so it must show the name as normalised
	// and not as typed.
	r = run("read --formats Code129 " + Quote(file));
	EXPECT_EQ(r.status, 2);
	EXPECT_NE(r.err.find("code129"), std::string::npos) << r.err;
	EXPECT_NE(r.err.find("Aztec, Codabar"), std::string::npos) << r.err;

	r = run("read --max-pixels 1000 " + Quote(file));
	EXPECT_EQ(r.status, 2);
	EXPECT_NE(r.err.find("more than --max-pixels 1000"), std::string::npos) << r.err;
	EXPECT_EQ(run("read --max-pixels 100000000 " + Quote(file)).status, 0);
}

TEST_F(SymbraCliTest, AddOnPolicies)
{
	const auto file = SAMPLES + "/ean13-addon5.png", plain = SAMPLES + "/ean8-bwip.png";
	EXPECT_EQ(run("read " + Quote(file)).out, file + ": EAN-13: 4006381333931\n");
	EXPECT_EQ(run("read --addons skip " + Quote(file)).out, file + ": EAN-13: 4006381333931\n");
	// One result per printed symbol: with its add-on when the add-on is read.
	EXPECT_EQ(run("read --addons read " + Quote(file)).out, file + ": EAN-13: 4006381333931 52495\n");
	EXPECT_EQ(run("read --addons require " + Quote(file)).out, file + ": EAN-13: 4006381333931 52495\n");
	EXPECT_EQ(run("read --addons read " + Quote(plain)).out, plain + ": EAN-8: 96385074\n");
	// A symbol without an add-on is dropped under require, which counts as nothing found (1) and
	// not as an error (2).
	EXPECT_EQ(run("read --addons require " + Quote(plain)).status, 1);
}

// Every case must be refused before any result is printed, even where a readable file is named.
// They cover missing files, missing or unwanted option values, unknown names and numbers out of
// range.
TEST_F(SymbraCliTest, UsageErrors)
{
	const auto file = sample("code128-setc.png");
	for (const std::string& args : std::vector<std::string>{
			 "read", "read --json", "read --bogus " + file, "read " + file + " --formats",
			 "read --formats Nope " + file, "read --max 300 " + file, "read --max x " + file, "read --lines 0 " + file,
			 "read --threads 0 " + file, "read --binarizer magic " + file, "read --text-mode loud " + file,
			 "read --charset Klingon " + file, "read --json=yes " + file, "read --addons maybe " + file}) {
		auto r = run(args);
		EXPECT_EQ(r.status, 2) << args;
		EXPECT_EQ(r.out, "") << args;
		EXPECT_NE(r.err.find("symbra read: "), std::string::npos) << args;
	}
}

TEST_F(SymbraCliTest, UnknownChoicesListTheNames)
{
	const auto file = sample("code128-setc.png");
	const std::pair<std::string, std::string> cases[] = {
		{"--binarizer magic", "unknown binarizer 'magic' (hybrid, histogram, threshold, zero)"},
		{"--text-mode loud", "unknown text mode 'loud' (decoded, eci, hri, hex, escaped)"},
		{"--addons maybe", "unknown add-on policy 'maybe' (skip, read, require)"},
		{"--addons Skip", "unknown add-on policy 'Skip' (skip, read, require)"},
	};
	// The whole error output is compared, so adding or reordering a choice in the tool means
	// changing these texts. Unlike format names, the choices are case-sensitive: Skip is refused.
	for (const auto& [args, message] : cases)
		EXPECT_EQ(run("read " + args + " " + file).err, "symbra read: " + message + "\n(see 'symbra read --help')\n")
			<< args;
}

TEST_F(SymbraCliTest, JsonOutput)
{
	// A file name that is not valid UTF-8 and contains a quote still gives valid JSON.
	auto odd = tmp / "odd\"\xff.png";
	fs::copy_file(SAMPLES + "/code128-seta-tab.png", odd);
	auto r = run("read --json " + Quote(odd.string()) + " " + sample("none-noise.png") + " " +
				 Quote((tmp / "missing.png").string()));
	EXPECT_EQ(r.status, 2);

	std::vector<std::string> lines;
	// Collects only text ended by a newline, so an unterminated last line would be missing from
	// the count checked below.
	for (size_t pos = 0, nl; (nl = r.out.find('\n', pos)) != std::string::npos; pos = nl + 1)
		lines.push_back(r.out.substr(pos, nl - pos));
	ASSERT_EQ(lines.size(), 3u) << r.out;

	const auto& first = lines[0];
	// rfind with position 0 tests for a prefix. The quote comes out escaped and the invalid byte
	// 0xFF as U+FFFD (EF BF BD). The prefix stops before the time, which differs between runs.
	EXPECT_EQ(first.rfind("{\"file\": \"" + tmp.string() + "/odd\\\"\xEF\xBF\xBD.png\", \"ms\": ", 0), 0u) << first;
	for (const char* part :
		 {"\"format\": \"Code128\"", "\"text\": \"TAB\\tSEP\"", "\"bytes\": \"54414209534550\"",
		  "\"position\": [[30, 16], [365, 16], [365, 104], [30, 104]]", "\"orientation\": 0",
		  "\"symbologyIdentifier\": \"]C0\"", "\"ecLevel\": \"\"", "\"version\": \"\"", "\"mirrored\": false",
		  "\"inverted\": false", "\"sequence\": {\"index\": -1, \"size\": -1, \"id\": \"\"}", "\"error\": null"})
		EXPECT_NE(first.find(part), std::string::npos) << part << "\n" << first;

	EXPECT_NE(lines[1].find("\"results\": []"), std::string::npos);
	EXPECT_NE(lines[2].find("\"error\": \"cannot open file"), std::string::npos) << lines[2];
}

// Six files on three threads may finish in any order, but output must follow the arguments. The
// noise image adds no line to the expected text and turns the status into 1.
TEST_F(SymbraCliTest, ThreadsKeepFileOrder)
{
	std::string args = "read --threads 3";
	std::string expected;
	for (const char* name : {"code128-setc.png", "code128-rot90.png", "none-noise.png", "code128-gs1.png",
							 "code128-noisy.png", "code128-setb-bwip.png"}) {
		args += " " + sample(name);
		if (std::string(name) != "none-noise.png") expected += SAMPLES + "/" + name + ": Code128: ";
		if (std::string(name) == "code128-setc.png")
			expected += "12345678901234\n";
		else if (std::string(name) == "code128-rot90.png")
			expected += "ROT90-code128\n";
		else if (std::string(name) == "code128-gs1.png")
			expected += "(01)09521234543213(10)ABC123\n";
		else if (std::string(name) == "code128-noisy.png")
			expected += "noise+blur 2024\n";
		else if (std::string(name) == "code128-setb-bwip.png")
			expected += "Symbra-128 test\n";
	}
	auto r = run(args);
	EXPECT_EQ(r.status, 1);
	EXPECT_EQ(r.out, expected);
}

TEST_F(SymbraCliTest, WriteThenRead)
{
	auto r = run("write --help");
	EXPECT_EQ(r.status, 0);
	for (const char* format :
		 {"Codabar", "Code39", "Code93", "Code128", "EAN-8", "EAN-13", "ITF", "QRCode", "UPC-A", "UPC-E"})
		EXPECT_NE(r.out.find(std::string(" ") + format), std::string::npos) << format << "\n" << r.out;

	for (const char* ext : {"png", "pbm", "pgm"}) {
		const auto file = (tmp / (std::string("w.") + ext)).string();
		// Twelve digits are given and the writer appends the check digit: the weighted sum is 17 +
		// 3 * 22 = 83, so 7 completes it to 90. The same number ending in 8 is therefore refused
		// below.
		r = run("write --format EAN-13 --out " + Quote(file) + " 590123412345");
		EXPECT_EQ(r.status, 0) << r.err;
		r = run("read " + Quote(file));
		EXPECT_EQ(r.out, file + ": EAN-13: 5901234123457\n") << ext;
	}

	r = run("write --format EAN-13 --out " + Quote((tmp / "bad.png").string()) + " 5901234123458");
	EXPECT_EQ(r.status, 2);
	EXPECT_EQ(r.err, "symbra write: cannot encode the text as EAN-13: Checksum error\n");
	// A failed encoding must not leave an output file behind.
	EXPECT_FALSE(fs::exists(tmp / "bad.png"));
}
