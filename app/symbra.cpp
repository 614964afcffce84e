#include "Symbra.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
	if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
		std::printf("symbra %s\n", Symbra::Version().c_str());
		return 0;
	}
	std::fprintf(stderr, "usage: symbra --version\n");
	return 2;
}
