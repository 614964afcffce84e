/*
 * Passes each libFuzzer input to FuzzReadBarcodes and turns a non-empty result into a crash.
 */
#include "FuzzHarness.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	const std::string err = Symbra::Fuzz::FuzzReadBarcodes(data, size);
	if (!err.empty()) {
		std::fprintf(stderr, "FuzzReadBarcodes: %s\n", err.c_str());
		// Only a crash makes libFuzzer record the input as failing.
		std::abort();
	}
	return 0;
}
