#pragma once
// The programs' few options: --help and --version for all, -q and --wait
// SECONDS for the batch programs, --no-mouse for the setup.

namespace vx {

struct ProgramInfo {
    const char* name;       // "vornex"
    const char* summary;    // one line: what the program does
    bool takes_quiet;       // -q/--quiet is an option of this program
    bool takes_wait;        // --wait SECONDS (or --wait=SECONDS) is one
    bool takes_mouse;       // --no-mouse is one
    int wait_default = 0;   // the seconds waited without --wait
};

// The longest wait --wait takes: a day.
inline constexpr int longest_wait = 86400;

struct Options {
    bool quiet = false;
    int wait_seconds = 0;  // how long to wait for the data files to be free; the program's default without --wait
    bool mouse = true;     // false after --no-mouse
};

// Parses the arguments before anything else is touched. Returns -1 when the
// program is to run, else the exit status: 0 after --help or --version,
// 2 after a usage line on standard error when any argument is not an option
// of the program, or --wait lacks a number of seconds from 0 to a day (the
// others are then not obeyed).
int parse_arguments(int argc, char** argv, const ProgramInfo& info, Options& options);

}  // namespace vx
