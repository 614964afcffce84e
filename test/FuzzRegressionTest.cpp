// Replays the inputs that the fuzz targets in fuzz/ found faults with, and their seed corpus, through the
// same harness code the targets run. Each harness returns "" when the library behaved.

#include "../fuzz/FuzzDecoders.h"
#include "../fuzz/FuzzHarness.h"
#include "../fuzz/FuzzImageLoader.h"
#include "../fuzz/FuzzWriters.h"

#include "BitMatrix.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Symbra;
namespace fs = std::filesystem;

namespace {

using Harness = std::string (*)(const uint8_t*, size_t);
using Bytes = std::vector<uint8_t>;

struct Reproducer {
	const char* name;
	Harness harness;
	Bytes bytes;
};

std::string Replay(Harness harness, const Bytes& bytes) { return harness(bytes.data(), bytes.size()); }

} // namespace

TEST(FuzzRegressionTest, Reproducers)
{
	const Reproducer reproducers[] = {
		// quiet zone INT_MAX: the output size overflowed int while scaling the symbol
		{"qrwriter-quietzone-overflow",
		 Fuzz::FuzzQRWriter,
		 {0x00, 0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x05, 0x10, 0x10, 0x33, 0x33}},
	};
	for (auto& r : reproducers) EXPECT_EQ(Replay(r.harness, r.bytes), "") << r.name;
}

TEST(FuzzRegressionTest, InflateRefusesSizesBeyondInt)
{
	EXPECT_THROW(Inflate(BitMatrix(21), 0, 0, 0x7FFFFFFF), std::invalid_argument);
	EXPECT_THROW(Inflate(BitMatrix(21), 10, 10, -0x7FFFFFFF - 1), std::invalid_argument);
	EXPECT_THROW(Inflate(BitMatrix(21), 0x7FFFFFFF, 1, 0), std::invalid_argument); // too many modules
	EXPECT_EQ(Inflate(BitMatrix(21), 100, 100, 4).width(), 100);
}

// The committed seeds (symbols from the writers, zint and the samples, and the inputs the campaigns found
// faults with) pass through their targets' harnesses.
TEST(FuzzRegressionTest, Seeds)
{
	const fs::path seeds = fs::path(Symbra::Test::SamplesDir()) / ".." / ".." / "fuzz" / "seeds";
	const std::pair<const char*, Harness> targets[] = {
		{"read", Fuzz::FuzzReadBarcodes},         {"qrdecode", Fuzz::FuzzQRDecode},
		{"qrwrite", Fuzz::FuzzQRWriter},          {"zueci", Fuzz::FuzzZueci},
		{"dmdecode", Fuzz::FuzzDMDecode},         {"azdecode", Fuzz::FuzzAztecDecode},
		{"pdfcodewords", Fuzz::FuzzPDFCodewords}, {"pdfscan", Fuzz::FuzzPDFScanning},
		{"mcdecode", Fuzz::FuzzMaxiCodeDecode},   {"rowreaders", Fuzz::FuzzRowReaders},
		{"content", Fuzz::FuzzContentRender},     {"imageload", Fuzz::FuzzImageLoader},
		{"dmwrite", Fuzz::FuzzDMWriter},          {"azwrite", Fuzz::FuzzAztecWriter},
		{"pdfwrite", Fuzz::FuzzPDFWriter},        {"linwrite", Fuzz::FuzzLinearWriter},
		{"mfwrite", Fuzz::FuzzMultiFormatWriter}};
	for (auto& [dir, harness] : targets) {
		int count = 0;
		for (auto& entry : fs::directory_iterator(seeds / dir)) {
			std::ifstream in(entry.path(), std::ios::binary);
			const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
			EXPECT_EQ(Replay(harness, bytes), "") << entry.path();
			++count;
		}
		EXPECT_GT(count, 0) << dir;
	}
}
