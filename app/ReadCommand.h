#pragma once

#include <string>
#include <vector>

namespace Symbra::App {

/// Runs `symbra read` with the arguments that follow the command name. Prints to standard output and
/// standard error; returns the exit status (0 all images yielded a symbol, 1 some none, 2 usage or file error).
int RunRead(const std::vector<std::string>& args);

} // namespace Symbra::App
