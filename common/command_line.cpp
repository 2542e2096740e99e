#include "command_line.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#ifndef VORNEX_VERSION
#define VORNEX_VERSION "0.0"
#endif

namespace vx {

namespace {

bool is_quiet(const ProgramInfo& info, std::string_view arg) {
    return info.takes_quiet && (arg == "-q" || arg == "--quiet");
}

std::string usage_options(const ProgramInfo& info) {
    return std::string(info.takes_quiet ? " [-q|--quiet]" : "") + (info.takes_wait ? " [--wait SECONDS]" : "") +
           (info.takes_mouse ? " [--no-mouse]" : "");
}

// Every line within 79 columns, so that an 80-column terminal wraps none.
int print_help(const ProgramInfo& info) {
    std::printf("Usage: %s%s\n%s\n", info.name, usage_options(info).c_str(), info.summary);
    const int column = info.takes_wait ? 16 : 12;  // the widest option's name and two spaces
    const auto option = [column](const char* name, const char* does) { std::printf("  %-*s%s\n", column, name, does); };
    if (info.takes_quiet) option("-q, --quiet", "write nothing to standard output unless the run fails");
    if (info.takes_wait) {
        option("--wait SECONDS", "wait up to SECONDS for another program to be done with");
        if (info.wait_default > 0)
            std::printf("  %*sthe files (default %d; status 75 when they are still in use)\n", column, "",
                        info.wait_default);
        else
            std::printf("  %*sthe files (status 75 when they are still in use)\n", column, "");
    }
    if (info.takes_mouse) option("--no-mouse", "leave the mouse to the terminal, for selecting text");
    option("--help", "show this help");
    option("--version", "show the version");
    return answered(info.name);
}

// "120" of "--wait 120" or "--wait=120": whole seconds, no sign, no more than a day.
bool wait_value(std::string_view text, int& seconds) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    return !text.empty() && error == std::errc{} && end == text.data() + text.size() && seconds >= 0 &&
           seconds <= longest_wait;
}

// The arguments as options, with --wait's value taken along; the first that
// is no option of the program, or nullptr.
const char* split_options(int argc, char** argv, const ProgramInfo& info, std::vector<std::string_view>& options,
                          Options& parsed, bool& wait_repeated) {
    bool wait_given = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Two waits are a mistyped command: neither is the one meant more surely.
        if (info.takes_wait && (arg == "--wait" || arg.starts_with("--wait=")) && std::exchange(wait_given, true)) {
            wait_repeated = true;
            return argv[i];
        }
        if (info.takes_wait && arg.starts_with("--wait=")) {
            if (!wait_value(arg.substr(7), parsed.wait_seconds)) return argv[i];
        } else if (info.takes_wait && arg == "--wait") {
            if (i + 1 >= argc || !wait_value(argv[i + 1], parsed.wait_seconds)) return argv[i];
            ++i;
        } else if (info.takes_mouse && arg == "--no-mouse") {
            parsed.mouse = false;
        } else if (arg == "--help" || arg == "--version" || is_quiet(info, arg)) {
            options.push_back(arg);
        } else {
            return argv[i];
        }
    }
    return nullptr;
}

int print_version(const ProgramInfo& info) {
    std::printf("%s %s\n", info.name, VORNEX_VERSION);
    return answered(info.name);
}

}  // namespace

std::string refused_argument(std::string_view arg) {
    const bool option = arg.size() > 1 && arg.front() == '-';
    return std::string(option ? "unrecognized option '" : "extra operand '") + std::string(arg) + "'";
}

int usage_failure(const char* program, std::string_view why, std::string_view usage_line) {
    std::fprintf(stderr, "%s: %.*s\n%.*s\nTry '%s --help' for more information.\n", program,
                 static_cast<int>(why.size()), why.data(), static_cast<int>(usage_line.size()), usage_line.data(),
                 program);
    return 2;
}

// Help or version text that did not reach standard output (a full disk, a
// closed descriptor) is a failure, not a success.
int answered(const char* program) {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    std::fprintf(stderr, "%s: standard output could not be written\n", program);
    return 1;
}

int parse_arguments(int argc, char** argv, const ProgramInfo& info, Options& options) {
    // Every argument is checked before any is obeyed: "--help -x" is as much
    // a mistyped command as "-x --help".
    std::vector<std::string_view> given;
    Options parsed;
    parsed.wait_seconds = info.wait_default;
    bool wait_repeated = false;
    if (const char* bad = split_options(argc, argv, info, given, parsed, wait_repeated)) {
        const std::string_view arg = bad;
        const std::string why = wait_repeated             ? "--wait is given more than once"
                                : arg.starts_with("--wait") ? "--wait takes a number of seconds from 0 to " +
                                                                  std::to_string(longest_wait)
                                                            : refused_argument(arg);
        return usage_failure(info.name, why,
                             std::string("Usage: ") + info.name + usage_options(info) + " [--help] [--version]");
    }
    // The first of --help and --version is the one answered.
    const auto is_request = [](std::string_view arg) { return arg == "--help" || arg == "--version"; };
    if (auto request = std::find_if(given.begin(), given.end(), is_request); request != given.end())
        return *request == "--help" ? print_help(info) : print_version(info);
    parsed.quiet = std::any_of(given.begin(), given.end(), [&](std::string_view arg) { return is_quiet(info, arg); });
    options = parsed;
    return -1;
}

}  // namespace vx
