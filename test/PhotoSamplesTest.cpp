// Reads the photo-like samples in test/samples/photo (made by tools/make_photos.py: zint symbols on labels,
// flyers and bottles with glare, shadows, blur, damage and JPEG compression). The manifest records for each
// image whether it is read today ("read"): the misses are kept on purpose, so this test documents them.
// Every image must give no wrong text and no result of a format it does not hold; the images marked read
// must give exactly their symbols. A miss that starts reading is reported, so that its line can be updated.

#include "ImageLoader.h"
#include "Manifest.h"
#include "ReadBarcode.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

using namespace Symbra;
using namespace Symbra::Support;
using namespace Symbra::Testing;

namespace {

const std::string PHOTOS = std::string(Symbra::Test::SamplesDir()) + "/photo";

} // namespace

TEST(PhotoSamplesTest, EveryPhotoReadsAsRecorded)
{
	const auto manifest = ReadManifest(PHOTOS + "/manifest.jsonl");
	ASSERT_FALSE(manifest.empty());

	int marked = 0, readNow = 0;
	for (const auto& entry : manifest) {
		LoadedImage img;
		std::string error;
		if (!LoadImage(PHOTOS + "/" + entry.file, img, error)) {
			ADD_FAILURE() << entry.file << ": " << error;
			continue;
		}
		ImageView view(img.pixels.data(), img.width, img.height,
					   img.channels == 1 ? ImageFormat::Lum : ImageFormat::RGB);
		std::vector<std::pair<std::string, std::string>> found, expected;
		for (const auto& r : ReadBarcodes(view)) found.emplace_back(ToString(r.format()), r.text());
		for (const auto& s : entry.symbols) expected.emplace_back(s.format, s.text);
		std::sort(found.begin(), found.end());
		std::sort(expected.begin(), expected.end());

		for (const auto& [format, text] : found) {
			bool listedFormat = std::any_of(expected.begin(), expected.end(),
											[&format = format](auto& e) { return e.first == format; });
			bool listedText = std::find(expected.begin(), expected.end(), std::pair(format, text)) != expected.end();
			EXPECT_TRUE(listedFormat) << entry.file << ": a " << format << " symbol where there is none";
			EXPECT_TRUE(!listedFormat || listedText) << entry.file << ": wrong " << format << " text \"" << text << '"';
		}
		if (entry.read) {
			++marked;
			EXPECT_EQ(found, expected) << entry.file;
		} else if (found == expected) {
			++readNow;
			std::printf("note: %s reads now; its manifest line can say \"read\": true\n", entry.file.c_str());
		}
	}
	EXPECT_GT(marked, 0);
	std::printf("%d of %zu photo samples marked read, %d more read now\n", marked, manifest.size(), readNow);
}
