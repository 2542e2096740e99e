#pragma once
// The programs' few options: --help and --version for all, -q for the batch programs.

namespace vx {

struct ProgramInfo {
    const char* name;       // "vornex"
    const char* summary;    // one line: what the program does
    bool takes_quiet;       // -q/--quiet is an option of this program
};

struct Options {
    bool quiet = false;
};

// Parses the arguments before anything else is touched. Returns -1 when the
// program is to run, else the exit status: 0 after --help or --version,
// 2 after a usage line on standard error when any argument is not an option
// of the program (the others are then not obeyed).
int parse_arguments(int argc, char** argv, const ProgramInfo& info, Options& options);

}  // namespace vx
