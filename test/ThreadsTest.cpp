// Concurrent reading: separate calls on separate threads, and several threads sharing one BinaryBitmap,
// must give exactly the results of a single-threaded run. The first test of this file runs before anything
// else in the process touches the library, so the constant tables (Galois fields, QR versions, character
// set maps, transcoding tables) are first used from several threads at once. Run it under ThreadSanitizer
// (the `tsan` preset) to see races.

#include "BinaryBitmap.h"
#include "BitMatrix.h"
#include "CharacterSet.h"
#include "ECI.h"
#include "GenericGF.h"
#include "ImageLoader.h"
#include "MultiFormatReader.h"
#include "PatternRow.h"
#include "ReadBarcode.h"
#include "ReedSolomonDecoder.h"
#include "ReedSolomonEncoder.h"
#include "TestPaths.h"
#include "TextDecoder.h"
#include "qrcode/QRDecoder.h"
#include "qrcode/QREncoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using namespace Symbra;
namespace fs = std::filesystem;

namespace {

constexpr int THREADS = 8;

struct Sample {
	std::string name;
	Support::LoadedImage image;
	ImageView view() const
	{
		return {image.pixels.data(), image.width, image.height,
				image.channels == 3 ? ImageFormat::RGB : ImageFormat::Lum};
	}
};

std::vector<Sample> LoadSamples()
{
	std::vector<Sample> samples;
	for (auto& entry : fs::directory_iterator(Symbra::Test::SamplesDir())) {
		if (entry.path().extension() != ".png" && entry.path().extension() != ".jpg") continue;
		Sample s{entry.path().filename().string(), {}};
		std::string error;
		if (Support::LoadImage(entry.path().string(), s.image, error)) samples.push_back(std::move(s));
	}
	std::sort(samples.begin(), samples.end(), [](auto& a, auto& b) { return a.name < b.name; });
	return samples;
}

// Everything a caller can see of a result, as one line.
std::string Describe(const Result& r)
{
	std::string s = ToString(r.format()) + "|" + r.text() + "|" + r.text(TextMode::HexBytes) + "|" +
					r.text(TextMode::WithEci) + "|" + r.ecLevel() + "|" + r.version() + "|" + ToString(r.error()) + "|";
	for (auto& p : r.position()) s += std::to_string(p.x) + "," + std::to_string(p.y) + " ";
	s += r.isMirrored() ? "M" : "";
	s += r.isInverted() ? "I" : "";
	return s;
}

std::string DescribeAll(const std::vector<Result>& results)
{
	std::string s;
	for (auto& r : results) s += Describe(r) + "\n";
	return s;
}

std::string ReadSample(const Sample& sample, const ReaderOptions& options)
{
	return sample.name + ":\n" + DescribeAll(ReadBarcodes(sample.view(), options));
}

// Work that first touches the constant tables besides the read path: every Galois field through a
// Reed-Solomon round trip, the QR encoder and decoder, and text decoding in every character set.
std::string TouchTables()
{
	std::string s;
	const GenericGF* fields[] = {&GenericGF::AztecData12(),        &GenericGF::AztecData10(),
								 &GenericGF::AztecData8(),         &GenericGF::AztecData6(),
								 &GenericGF::AztecParam(),         &GenericGF::QRCodeField256(),
								 &GenericGF::DataMatrixField256(), &GenericGF::MaxiCodeField64()};
	for (auto* field : fields) {
		std::vector<int> message(12);
		for (int i = 0; i < 8; ++i) message[i] = (i * 7 + 3) % field->fieldSize();
		ReedSolomonEncoder(*field).encode(message, 4);
		std::vector<int> damaged = message;
		damaged[1] ^= 1;
		const bool ok = ReedSolomonDecode(*field, damaged, 4);
		s += ok && damaged == message ? "rs ok\n" : "rs FAILED\n";
	}

	auto sym =
		QRCode::Encode(L"Thread 12345 \u00e9", QRCode::ErrorCorrectionLevel::Medium, CharacterSet::UTF8, 0, false);
	auto dec = QRCode::Decode(sym.modules);
	s += dec.content.text(TextMode::WithEci) + "\n";

	const uint8_t bytes[] = {'A', 0x5C, 0x81, 0x40, 0xA4, 0xA1, 0xB0, 0xA1, 0xE9, 0x00, 0x41};
	for (int cs = 1; cs < static_cast<int>(CharacterSet::CharsetCount); ++cs) {
		if (ToString(static_cast<CharacterSet>(cs)).empty()) continue;
		std::string text;
		TextDecoder::Append(text, bytes, sizeof(bytes), static_cast<CharacterSet>(cs));
		s += ToString(static_cast<CharacterSet>(cs)) + "=" +
			 std::to_string(ToInt(ToECI(static_cast<CharacterSet>(cs)))) + ":" + text + "\n";
		s += ToString(CharacterSetFromString(ToString(static_cast<CharacterSet>(cs)))) + "\n";
	}
	return s;
}

// Starts `count` threads that wait for each other and then run fn(threadIndex).
template<typename Fn>
void RunTogether(int count, Fn fn)
{
	std::atomic<int> waiting{count};
	std::vector<std::thread> threads;
	for (int t = 0; t < count; ++t)
		threads.emplace_back([&, t] {
			waiting.fetch_sub(1);
			while (waiting.load() > 0) std::this_thread::yield();
			fn(t);
		});
	for (auto& th : threads) th.join();
}

} // namespace

// Must stay the first test: nothing in the library has been used yet.
TEST(ThreadsTest, SeparateCallsFromEightThreads)
{
	const auto samples = LoadSamples();
	ASSERT_FALSE(samples.empty());
	const ReaderOptions options;

	// Each thread reads every sample, starting at a different one, so that different readers start first.
	std::vector<std::vector<std::string>> perThread(THREADS, std::vector<std::string>(samples.size()));
	std::vector<std::string> tables(THREADS);
	RunTogether(THREADS, [&](int t) {
		if (t % 2) tables[t] = TouchTables();
		for (size_t k = 0; k < samples.size(); ++k) {
			const size_t i = (k + t * samples.size() / THREADS) % samples.size();
			perThread[t][i] = ReadSample(samples[i], options);
		}
		if (t % 2 == 0) tables[t] = TouchTables();
	});

	// The same work on this thread alone.
	const std::string expectedTables = TouchTables();
	EXPECT_EQ(expectedTables.find("FAILED"), std::string::npos) << expectedTables;
	for (size_t i = 0; i < samples.size(); ++i) {
		const std::string expected = ReadSample(samples[i], options);
		for (int t = 0; t < THREADS; ++t) EXPECT_EQ(perThread[t][i], expected) << "thread " << t;
	}
	for (int t = 0; t < THREADS; ++t) EXPECT_EQ(tables[t], expectedTables) << "thread " << t;
}

TEST(ThreadsTest, SharedBitmap)
{
	const auto samples = LoadSamples();
	ASSERT_FALSE(samples.empty());
	const ReaderOptions options = ReaderOptions().setDefaultTextMode(TextMode::HexBytes);
	const MultiFormatReader reader(options);

	for (auto binarizer : {Binarizer::Hybrid, Binarizer::Histogram}) {
		for (auto& sample : samples) {
			// A fresh bitmap per sample: the threads race for the first black matrix and pattern rows.
			auto bitmap = CreateBitmap(binarizer, sample.view());
			std::vector<std::string> got(THREADS);
			std::vector<std::string> rows(THREADS);
			RunTogether(THREADS / 2, [&](int t) {
				if (t % 2) {
					RunRow runs;
					for (int y = 0; y < bitmap->height(); y += 7)
						if (bitmap->getPatternRow(y, 0, runs)) rows[t] += std::to_string(runs.size()) + " ";
				}
				got[t] = DescribeAll(reader.readMultiple(*bitmap));
				if (t % 2 == 0) {
					RunRow runs;
					for (int y = 0; y < bitmap->height(); y += 7)
						if (bitmap->getPatternRow(y, 0, runs)) rows[t] += std::to_string(runs.size()) + " ";
				}
			});

			auto single = CreateBitmap(binarizer, sample.view());
			const std::string expected = DescribeAll(reader.readMultiple(*single));
			std::string expectedRows;
			RunRow runs;
			for (int y = 0; y < single->height(); y += 7)
				if (single->getPatternRow(y, 0, runs)) expectedRows += std::to_string(runs.size()) + " ";
			for (int t = 0; t < THREADS / 2; ++t) {
				EXPECT_EQ(got[t], expected) << sample.name << " thread " << t;
				EXPECT_EQ(rows[t], expectedRows) << sample.name << " thread " << t;
			}
			ASSERT_TRUE(bitmap->getBitMatrix() && single->getBitMatrix()) << sample.name;
			EXPECT_TRUE(*bitmap->getBitMatrix() == *single->getBitMatrix()) << sample.name;
		}
	}
}
