// Reads the shared image corpus (one folder per format plus negative/, with manifest.jsonl) and checks the
// read rate of every format the library reads. The corpus is found at $SYMBRA_CORPUS_DIR, else next to the
// repository; the test is skipped when it is absent.

#include "ImageLoader.h"
#include "Manifest.h"
#include "ReadBarcode.h"
#include "ReadFormats.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <thread>

using namespace Symbra;
using namespace Symbra::Support;
using namespace Symbra::Testing;

namespace {

// An empty SYMBRA_CORPUS_DIR counts as unset and yields the default folder. The null test must
// come before the dereference, since getenv returns null for a variable that is not set.
std::string CorpusDir()
{
	const char* env = std::getenv("SYMBRA_CORPUS_DIR");
	return env && *env ? env : Symbra::Test::DefaultCorpusDir();
}

// The defaults describe a failed entry, so an early return just adds the note. An exception while
// reading leaves loaded true and allFound false.
struct Outcome {
	bool loaded = false;
	bool allFound = false;               // every expected symbol found with its text
	std::vector<std::string> unexpected; // symbols found that the manifest does not list
	std::string note;                    // what went wrong, for the log
};

Outcome ReadEntry(const std::string& dir, const ManifestEntry& entry)
{
	Outcome o;
	LoadedImage img;
	std::string error;
	if (!LoadImage(dir + "/" + entry.file, img, error)) {
		o.note = "cannot load: " + error;
		return o;
	}
	o.loaded = true;
	std::vector<Result> results;
	// This runs on a worker thread, where an escaping exception would end the whole process; here
	// it becomes a note on the one image.
	try {
		ImageView view(img.pixels.data(), img.width, img.height,
					   img.channels == 1 ? ImageFormat::Lum : ImageFormat::RGB);
		results = ReadBarcodes(view);
	} catch (const std::exception& e) {
		o.note = std::string("exception: ") + e.what();
		return o;
	}

	// A result can satisfy one expected symbol. If the manifest lists the same symbol twice and
	// the reader returns it once, the second counts as missed.
	std::vector<bool> used(results.size(), false);
	// Stays true for an entry that lists no symbols, so such an image counts as read even when
	// something unexpected is found in it.
	o.allFound = true;
	for (const auto& s : entry.symbols) {
		bool found = false;
		for (size_t i = 0; i < results.size() && !found; ++i)
			if (!used[i] && ToString(results[i].format()) == s.format && results[i].text() == s.text)
				used[i] = found = true;
		if (!found) {
			o.allFound = false;
			o.note += "missed " + s.format + " \"" + s.text + "\"; ";
		}
	}
	for (size_t i = 0; i < results.size(); ++i)
		if (!used[i]) o.unexpected.push_back(ToString(results[i].format()) + " \"" + results[i].text() + "\"");
	return o;
}

struct FormatStats {
	int images = 0;
	int read = 0;
	int falsePositives = 0;
};

} // namespace

TEST(CorpusTest, ReadRatesPerFormat)
{
	const std::string dir = CorpusDir();
	const std::string manifestPath = dir + "/manifest.jsonl";
	if (!std::filesystem::exists(manifestPath))
		GTEST_SKIP() << "no image corpus at " << dir << " (set SYMBRA_CORPUS_DIR to read one)";

	const auto manifest = ReadManifest(manifestPath);
	ASSERT_FALSE(manifest.empty());

	// Sized up front so that each worker writes to its own element without a lock; the vector must
	// not grow while they run.
	std::vector<Outcome> outcomes(manifest.size());
	std::atomic<size_t> next{0};
	auto worker = [&] {
		// next++ hands out each index once, whichever thread asks. With 3 entries and 2 workers,
		// indices 0 to 2 are read, and each worker stops at its first index of 3 or more.
		for (size_t i; (i = next++) < manifest.size();) outcomes[i] = ReadEntry(dir, manifest[i]);
	};
	std::vector<std::thread> threads;
	// hardware_concurrency may return 0, hence the minimum of one thread.
	for (unsigned t = 0; t < std::max(1u, std::min(4u, std::thread::hardware_concurrency())); ++t)
		threads.emplace_back(worker);
	// The outcomes must be complete before they are tallied, and destroying an unjoined thread
	// would terminate the program.
	for (auto& t : threads) t.join();

	std::map<std::string, FormatStats> stats; // by folder: the format name, or "negative"
	for (size_t i = 0; i < manifest.size(); ++i) {
		const auto& entry = manifest[i];
		const auto& o = outcomes[i];
		const std::string folder = entry.file.substr(0, entry.file.find('/'));
		auto& s = stats[folder];
		++s.images;
		EXPECT_TRUE(o.loaded) << entry.file << ": " << o.note;
		if (o.allFound) ++s.read;
		s.falsePositives += static_cast<int>(o.unexpected.size());

		if (folder == "negative") {
			// front() is evaluated just when the expectation fails, so the list is not empty then.
			EXPECT_TRUE(o.unexpected.empty()) << entry.file << ": found " << o.unexpected.front();
		} else if (IsReadFormat(folder) && (!o.allFound || !o.unexpected.empty())) {
			// A miss is merely logged here; whether the format passes is decided by its rate
			// below.
			std::printf("  %s: %s%s\n", entry.file.c_str(), o.note.c_str(),
						o.unexpected.empty() ? "" : ("also found " + o.unexpected.front()).c_str());
		}
	}

	std::printf("\n%-16s %6s %6s %7s %9s %6s  %s\n", "format", "images", "read", "rate", "threshold", "extra",
				"status");
	for (const auto& [folder, s] : stats) {
		const double rate = s.images ? double(s.read) / s.images : 0;
		std::string status, threshold = "-";
		if (folder == "negative") {
			status = s.falsePositives ? "FAIL (symbols found)" : "ok";
		} else if (auto it = READ_RATE_THRESHOLDS.find(folder); it != READ_RATE_THRESHOLDS.end()) {
			// Adding 0.5 rounds to the nearest percent: 0.29 * 100 can come out just under 29 and
			// would be cut to 28. The comparison itself uses the unrounded values.
			threshold = std::to_string(int(it->second * 100 + 0.5)) + " %";
			status = rate >= it->second ? "ok" : "FAIL";
			EXPECT_GE(rate, it->second) << folder << ": " << s.read << " of " << s.images << " images read";
		} else {
			status = "not read yet";
		}
		std::printf("%-16s %6d %6d %6.1f%% %9s %6d  %s\n", folder.c_str(), s.images, s.read, 100 * rate,
					threshold.c_str(), s.falsePositives, status.c_str());
	}
	std::printf("\n");
}
