// Reads many image files at once on a small thread pool. A Symbra read runs entirely on the calling
// thread and shares no mutable state with other reads, so the only coordination needed is handing out
// the files and collecting the results. Output is printed in the order of the arguments:
//   FILE: FORMAT: TEXT
// Usage: ReadParallel [-j THREADS] IMAGE.png...

#include "PngFile.h"

#include <Symbra/Symbra.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

int main(int argc, char* argv[])
{
	unsigned threads = std::max(1u, std::thread::hardware_concurrency());
	std::vector<std::string> files;
	for (int i = 1; i < argc; ++i) {
		if (std::strcmp(argv[i], "-j") == 0 && i + 1 < argc)
			threads = static_cast<unsigned>(std::max(1, std::atoi(argv[++i])));
		else
			files.emplace_back(argv[i]);
	}
	if (files.empty()) {
		std::cerr << "Usage: " << argv[0] << " [-j THREADS] IMAGE.png...\n";
		return 2;
	}

	// One ReaderOptions for all threads: it is a plain value, reading it concurrently is fine.
	const Symbra::ReaderOptions options;

	// One slot per file, written by exactly one worker; no locking needed.
	struct Outcome {
		std::vector<Symbra::Result> results;
		std::string error;
	};
	std::vector<Outcome> outcomes(files.size());
	std::atomic<size_t> next{0};

	auto worker = [&] {
		for (size_t i; (i = next.fetch_add(1)) < files.size();) {
			try {
				Example::GrayImage img = Example::LoadPng(files[i]);
				Symbra::ImageView view(img.pixels.data(), img.width, img.height, Symbra::ImageFormat::Lum);
				outcomes[i].results = Symbra::ReadBarcodes(view, options);
			} catch (const std::exception& e) {
				outcomes[i].error = e.what();
			}
		}
	};
	std::vector<std::jthread> pool;
	for (unsigned t = 0; t < std::min<size_t>(threads, files.size()); ++t) pool.emplace_back(worker);
	pool.clear(); // joins every worker

	int status = 0;
	for (size_t i = 0; i < files.size(); ++i) {
		if (!outcomes[i].error.empty()) {
			std::cerr << outcomes[i].error << "\n";
			status = 2;
			continue;
		}
		if (outcomes[i].results.empty()) {
			std::cout << files[i] << ": no symbol found\n";
			status = std::max(status, 1);
		}
		for (const auto& r : outcomes[i].results)
			std::cout << files[i] << ": " << Symbra::ToString(r.format()) << ": " << r.text() << "\n";
	}
	return status;
}
