// symbra: command-line front end of the Symbra barcode library.
//
//   symbra read [options] IMAGE...    find and decode the symbols in images
//   symbra write [options] ...         encode a text as a symbol (see symbra write --help)
//   symbra --version | --help

#include "ReadCommand.h"
#include "Version.h"
#include "WriteCommand.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int EXIT_USAGE = 2;

struct Command {
	const char* name;
	const char* summary;
	int (*run)(const std::vector<std::string>& args); // gets the arguments after the command name
};

const Command COMMANDS[] = {
	{"read", "find and decode the symbols in images", Symbra::App::RunRead},
	{"write", "encode a text as a symbol and save it as an image", Symbra::App::RunWrite},
};

void PrintUsage(std::FILE* f)
{
	std::fprintf(f, "usage: symbra COMMAND [options] ...\n\ncommands:\n");
	for (const auto& c : COMMANDS) std::fprintf(f, "  %-8s %s\n", c.name, c.summary);
	std::fprintf(f, "\n  symbra --version   print the version\n  symbra --help      show this help\n"
					"\nRun 'symbra COMMAND --help' for the options of a command.\n");
}

} // namespace

int main(int argc, char** argv)
{
	if (argc < 2) {
		PrintUsage(stderr);
		return EXIT_USAGE;
	}
	std::string_view first = argv[1];
	if (first == "--version" || first == "-V") {
		std::printf("symbra %s\n", Symbra::Version().c_str());
		return 0;
	}
	if (first == "--help" || first == "-h" || first == "help") {
		PrintUsage(stdout);
		return 0;
	}
	for (const auto& c : COMMANDS)
		if (first == c.name) return c.run(std::vector<std::string>(argv + 2, argv + argc));
	std::fprintf(stderr, "symbra: unknown command '%s'\n", argv[1]);
	PrintUsage(stderr);
	return EXIT_USAGE;
}
