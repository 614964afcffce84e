#pragma once

/// Runs `symbra write`. argv[0] is the subcommand's name ("write"), the options and the text follow, as in
/// main(). Returns the process exit code: 0 on success, 2 on a usage error or when the text cannot be
/// written.
int RunWrite(int argc, char** argv);
