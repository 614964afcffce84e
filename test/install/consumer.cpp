// Built against the installed package (CMake package, pkg-config, Debian packages) to prove that headers,
// libraries and package files work: `consumer [IMAGE]` prints the version and, with SYMBRA_WITH_IMAGEIO, the
// symbols found in IMAGE. Exit status 1 when something is wrong or nothing is found.
#include <Symbra/Symbra.h>
#ifdef SYMBRA_WITH_IMAGEIO
#include <Symbra/ImageIO.h>
#endif

#include <cstdio>
#include <exception>

// A caller's own functions of these names must not be taken over by macros from the library's headers.
static int FormatError(int v) { return v; }
static int ChecksumError(int v) { return v + 1; }
static int UnsupportedError(int v) { return v + 2; }

static_assert(SYMBRA_VERSION_MAJOR == 2 && SYMBRA_VERSION_MINOR >= 0 && SYMBRA_VERSION_PATCH >= 0);

int main(int argc, char** argv)
{
	if (FormatError(0) + ChecksumError(0) + UnsupportedError(0) != 3) return 1;
	if (Symbra::Version() != SYMBRA_VERSION_STRING) {
		std::fprintf(stderr, "library %s, headers %s\n", Symbra::Version().c_str(), SYMBRA_VERSION_STRING);
		return 1;
	}
	std::printf("Symbra %s installed and linked\n", Symbra::Version().c_str());
#ifdef SYMBRA_WITH_IMAGEIO
	if (argc > 1) {
		try {
			auto image = Symbra::ImageIO::ReadImage(argv[1]);
			auto results = Symbra::ReadBarcodes(image);
			for (const auto& result : results)
				std::printf("%s: %s\n", Symbra::ToString(result.format()).c_str(), result.text().c_str());
			return results.empty() ? 1 : 0;
		} catch (const std::exception& e) {
			std::fprintf(stderr, "%s\n", e.what());
			return 1;
		}
	}
#else
	(void)argc;
	(void)argv;
#endif
	return 0;
}
