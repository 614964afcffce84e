#pragma once

#include <string>
#include <vector>

namespace Symbra::App {

/// Runs `symbra write` with the arguments that follow the command name. Writes the symbol to a file, to
/// standard output or as text to the terminal; returns the exit status (0 written, 2 usage error or the text
/// cannot be written, reported as one line on standard error).
int RunWrite(const std::vector<std::string>& args);

} // namespace Symbra::App
