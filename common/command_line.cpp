#include "command_line.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#ifndef VORNEX_VERSION
#define VORNEX_VERSION "0.0"
#endif

namespace vx {

namespace {

// Help or version text that did not reach standard output (a full disk, a
// closed descriptor) is a failure, not a success.
int printed(const ProgramInfo& info) {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    std::fprintf(stderr, "%s: standard output could not be written\n", info.name);
    return 1;
}

bool is_quiet(const ProgramInfo& info, std::string_view arg) {
    return info.takes_quiet && (arg == "-q" || arg == "--quiet");
}

int print_help(const ProgramInfo& info) {
    std::printf("Usage: %s%s\n%s\n", info.name, info.takes_quiet ? " [-q|--quiet]" : "", info.summary);
    if (info.takes_quiet) std::printf("  -q, --quiet  write nothing to standard output unless the run fails\n");
    std::printf("  --help       show this help\n  --version    show the version\n");
    return printed(info);
}

int print_version(const ProgramInfo& info) {
    std::printf("%s %s\n", info.name, VORNEX_VERSION);
    return printed(info);
}

}  // namespace

int parse_arguments(int argc, char** argv, const ProgramInfo& info, Options& options) {
    char** const first = argv + 1;
    char** const end = argv + argc;
    // Every argument is checked before any is obeyed: "--help -x" is as much
    // a mistyped command as "-x --help".
    const auto is_known = [&](std::string_view arg) { return arg == "--help" || arg == "--version" || is_quiet(info, arg); };
    if (char** bad = std::find_if_not(first, end, is_known); bad != end) {
        std::fprintf(stderr, "%s: unknown argument '%s'\nUsage: %s%s\n", info.name, *bad, info.name,
                     info.takes_quiet ? " [-q|--quiet] [--help] [--version]" : " [--help] [--version]");
        return 2;
    }
    // The first of --help and --version is the one answered.
    const auto is_request = [](std::string_view arg) { return arg == "--help" || arg == "--version"; };
    if (char** request = std::find_if(first, end, is_request); request != end)
        return std::string_view(*request) == "--help" ? print_help(info) : print_version(info);
    options.quiet = std::any_of(first, end, [&](std::string_view arg) { return is_quiet(info, arg); });
    return -1;
}

}  // namespace vx
