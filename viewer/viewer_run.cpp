// The viewer's run: arguments, the file, and the look chosen for it.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>

#include "clock.h"
#include "cp437.h"
#include "render.h"
#include "viewer.h"

#ifndef VORNEX_VERSION
#define VORNEX_VERSION "0.0"
#endif

namespace vx::view {

namespace {

constexpr const char* usage = "Usage: vornex-view [--no-pause] [--html] [--] FILE\n";
constexpr const char* help_text =
    "Shows a display file of the BBS (the conference menu, say) as its callers see it:\n"
    "colour codes, code page 437, @CLS@, @MORE@, @SYSDATE@, @SYSTIME@ and \"%\" lines.\n"
    "  --no-pause   do not stop at @MORE@ (output that is no terminal never stops)\n"
    "  --html       write a standalone web page of the screens instead\n"
    "  --help       show this help\n"
    "  --version    show the version\n";
constexpr const char* more_prompt = "\x1b[0;90;40m-- More -- (any key; q quits)\x1b[0m";

int usage_error(const std::string& why) {
    std::fprintf(stderr, "vornex-view: %s\n%s", why.c_str(), usage);
    return 2;
}

std::optional<std::string> read_display_file(const std::string& path) {
    struct stat info{};
    // Opening a pipe or a device could wait for ever; a display file is a plain file.
    if (stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        std::fprintf(stderr, "vornex-view: %s: %s, not a display file\n", path.c_str(),
                     S_ISDIR(info.st_mode) ? "is a folder" : "not a plain file");
        return std::nullopt;
    }
    pc::DosFile file;
    if (!pc::host_open(file, path, pc::OpenMode::read)) {
        std::fprintf(stderr, "vornex-view: cannot open %s: %s\n", path.c_str(), file.why.c_str());
        return std::nullopt;
    }
    std::string bytes;
    const FileRead read = read_display_bytes(file, bytes);
    pc::dos_close(file);
    switch (read) {
        case FileRead::whole: return bytes;
        case FileRead::too_large:
            std::fprintf(stderr, "vornex-view: %s: larger than %zu MiB, not a display file\n", path.c_str(),
                         largest_display_file >> 20);
            return std::nullopt;
        case FileRead::unreadable: break;
    }
    std::fprintf(stderr, "vornex-view: cannot read %s: %s\n", path.c_str(), file.why.c_str());
    return std::nullopt;
}

bool write_out(std::string_view text) {
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
}

int finish_output() {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    std::fprintf(stderr, "vornex-view: cannot write standard output: %s\n", std::strerror(errno));
    return 1;
}

std::string page_title(const std::string& path) {
    const std::string name = std::filesystem::path(path).filename().string();
    return name.empty() ? "BBS display file" : name;
}

}  // namespace

int parse_view_arguments(int argc, char** argv, ViewOptions& options) {
    bool file_given = false;
    bool options_ended = false;  // after "--", so that a file named "-x" can be shown
    std::string_view answer;  // --help or --version, whichever came first, once every argument is known good
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool is_option = !options_ended && arg.starts_with("-") && arg != "-";
        if (!is_option) {
            if (file_given) return usage_error("one file at a time");
            options.file = arg;
            file_given = true;
        } else if (arg == "--") {
            options_ended = true;
        } else if (arg == "--help" || arg == "--version") {
            if (answer.empty()) answer = arg;
        } else if (arg == "--no-pause") {
            options.no_pause = true;
        } else if (arg == "--html") {
            options.html = true;
        } else {
            return usage_error("unknown option '" + std::string(arg) + "'");
        }
    }
    if (answer == "--help") {
        std::printf("%s%s", usage, help_text);
        return 0;
    }
    if (answer == "--version") {
        std::printf("vornex-view %s\n", VORNEX_VERSION);
        return 0;
    }
    return file_given ? -1 : usage_error("no file named");
}

int view_main(const ViewOptions& options) {
    const auto bytes = read_display_file(options.file);
    if (!bytes) return 1;
    const Readers readers = options.html ? Readers::public_page : Readers::sysop;
    Document doc;
    try {
        doc = interpret_file(*bytes, options.file, pc::clock_now(), readers);
    } catch (const ReadFailure& failure) {
        std::fprintf(stderr, "vornex-view: cannot read %s: %s\n", failure.host_path.c_str(), failure.why.c_str());
        return 1;
    }
    // A note shown before a clear is gone from the screen; standard error keeps it.
    const auto tell_notes = [&doc] {
        for (const auto& note : doc.notes)
            std::fprintf(stderr, "vornex-view: %s\n", pc::cp437_to_utf8(note, true).c_str());
    };
    if (options.html) {
        // The page is for the public web site: it is titled by the file's name, not by its host folder.
        write_out(render_html(doc, page_title(options.file)));
        const int status = finish_output();
        tell_notes();
        return status;
    }
    const bool terminal = isatty(STDOUT_FILENO);
    const bool paged = !options.no_pause && terminal;
    if (terminal) guard_terminal();
    const std::vector<std::string> pieces = render_ansi(doc, paged);
    Answer answer = Answer::go_on;
    for (std::size_t i = 0; i < pieces.size() && answer == Answer::go_on; ++i) {
        if (!write_out(pieces[i])) break;
        if (i + 1 == pieces.size()) break;
        std::fflush(stdout);
        answer = pause_for_key(more_prompt);
        if (answer != Answer::go_on) write_out("\x1b[0m\n");
    }
    const int status = finish_output();
    tell_notes();
    return answer == Answer::interrupt ? 128 + SIGINT : status;
}

}  // namespace vx::view
