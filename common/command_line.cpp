#include "command_line.h"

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

}  // namespace

int parse_arguments(int argc, char** argv, const ProgramInfo& info, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help") {
            std::printf("Usage: %s%s\n%s\n", info.name, info.takes_quiet ? " [-q|--quiet]" : "", info.summary);
            if (info.takes_quiet) std::printf("  -q, --quiet  write nothing to standard output on success\n");
            std::printf("  --help       show this help\n  --version    show the version\n");
            return printed(info);
        }
        if (arg == "--version") {
            std::printf("%s %s\n", info.name, VORNEX_VERSION);
            return printed(info);
        }
        if (info.takes_quiet && (arg == "-q" || arg == "--quiet")) {
            options.quiet = true;
            continue;
        }
        std::fprintf(stderr, "%s: unknown argument '%s'\nUsage: %s%s\n", info.name, argv[i], info.name,
                     info.takes_quiet ? " [-q|--quiet] [--help] [--version]" : " [--help] [--version]");
        return 2;
    }
    return -1;
}

}  // namespace vx
