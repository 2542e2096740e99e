#pragma once
// The programs' few options: --help and --version for all, -q and --wait
// SECONDS for the batch programs, --no-mouse for the setup.
#include <string>
#include <string_view>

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
// 1 when their text could not be written, 2 after a usage line on standard
// error when any argument is not an option of the program, or --wait lacks a
// number of seconds from 0 to a day (the others are then not obeyed).
int parse_arguments(int argc, char** argv, const ProgramInfo& info, Options& options);

// An argument a program does not take, in GNU's words: "unrecognized option
// '-x'" for one that starts with a dash, "extra operand 'x'" for any other.
std::string refused_argument(std::string_view arg);

// Writes "program: why", the usage line and where to find more to standard
// error; returns 2, the status of a mistyped command.
int usage_failure(const char* program, std::string_view why, std::string_view usage_line);

// The status after --help or --version: 0, or 1 with a line on standard error
// when standard output could not take the text.
int answered(const char* program);

}  // namespace vx
