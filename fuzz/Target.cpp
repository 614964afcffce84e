// The libFuzzer entry point of one harness: SYMBRA_FUZZ_HEADER declares the function SYMBRA_FUZZ_HARNESS
// (set per target in CMakeLists.txt). A broken property aborts with its description.

#include SYMBRA_FUZZ_HEADER

#include <cstdio>
#include <cstdlib>

#define SYMBRA_FUZZ_STR2(x) #x
#define SYMBRA_FUZZ_STR(x) SYMBRA_FUZZ_STR2(x)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	const std::string err = Symbra::Fuzz::SYMBRA_FUZZ_HARNESS(data, size);
	if (!err.empty()) {
		std::fprintf(stderr, "%s: %s\n", SYMBRA_FUZZ_STR(SYMBRA_FUZZ_HARNESS), err.c_str());
		std::abort();
	}
	return 0;
}
