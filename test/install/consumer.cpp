// Built against the installed package to prove that headers, library and package files work.
#include <Symbra/Symbra.h>

#include <cstdio>

int main()
{
	if (Symbra::Version() != "2.3.0") {
		std::fprintf(stderr, "unexpected version %s\n", Symbra::Version().c_str());
		return 1;
	}
	std::printf("Symbra %s installed and linked\n", Symbra::Version().c_str());
	return 0;
}
