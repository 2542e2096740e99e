// The viewer's run: arguments, the file, and the look chosen for it.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
#include "command_line.h"
#include "cp437.h"
#include "render.h"
#include "standard_input.h"
#include "viewer.h"

#ifndef VORNEX_VERSION
#define VORNEX_VERSION "0.0"
#endif

namespace vx::view {

namespace {

constexpr const char* usage = "Usage: vornex-view [--no-pause] [--html] [--notes] [--vt-wrap] [--] FILE";
// Every line within 79 columns, so that an 80-column terminal wraps none.
constexpr const char* help_text =
    "Shows a BBS display file (the conference menu, say) as its callers see it:\n"
    "colour codes, code page 437, @CLS@, @MORE@, @SYSDATE@, @SYSTIME@ and \"%\" lines.\n"
    "FILE - reads standard input.\n"
    "  --no-pause   do not stop at @MORE@ (output that is no terminal never stops)\n"
    "  --html       write a standalone web page of the screens instead\n"
    "  --notes      keep the notes on files not shown on the web page too\n"
    "  --vt-wrap    end a line that fills column 80 as xterm does, with no empty\n"
    "               line after it (a DOS console, and callers, show one there)\n"
    "  --help       show this help\n"
    "  --version    show the version\n";
constexpr const char* more_prompt = "\x1b[0;90;40m-- More -- (any key; q quits)\x1b[0m";
constexpr std::string_view standard_input = "-";

int usage_error(const std::string& why) { return usage_failure("vornex-view", why, usage); }

// Opens the file the command line names; else says why on standard error.
bool open_shown_file(const std::string& path, pc::DosFile& file, std::size_t& size) {
    struct stat info{};
    // Opening a pipe or a device could wait for ever; a display file is a plain file.
    if (stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        std::fprintf(stderr, "vornex-view: %s: %s, not a display file\n", path.c_str(),
                     S_ISDIR(info.st_mode) ? "is a folder" : "not a plain file");
        return false;
    }
    if (!pc::host_open(file, path, pc::OpenMode::read)) {
        std::fprintf(stderr, "vornex-view: cannot open %s: %s\n", path.c_str(), file.why.c_str());
        return false;
    }
    const std::int64_t bytes = pc::dos_size(file);
    if (bytes >= 0 && static_cast<std::uint64_t>(bytes) <= largest_display_file) {
        size = static_cast<std::size_t>(bytes);
        return true;
    }
    pc::dos_close(file);
    if (bytes < 0)
        std::fprintf(stderr, "vornex-view: cannot read %s: %s\n", path.c_str(), file.why.c_str());
    else
        std::fprintf(stderr, "vornex-view: %s: larger than %zu MiB, not a display file\n", path.c_str(),
                     largest_display_file >> 20);
    return false;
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
    return name.empty() || path == standard_input ? "BBS display file" : name;
}

std::string name_of(const std::string& host_path) { return host_path.empty() ? "standard input" : host_path; }

// Hands the rows to the look and keeps the notes for standard error: a note
// shown before a clear is gone from the screen, and a page may leave it out.
class KeptNotes final : public RowSink {
public:
    explicit KeptNotes(RowSink& look) : look_(look) {}
    bool take(const Row& row) override { return look_.take(row); }
    void note(const std::string& detail) override { notes.push_back(detail); }
    void tell() const {
        for (const auto& note : notes)
            std::fprintf(stderr, "vornex-view: %s\n", pc::cp437_to_utf8(note, true).c_str());
    }
    std::vector<std::string> notes;

private:
    RowSink& look_;
};

}  // namespace

int parse_view_arguments(int argc, char** argv, ViewOptions& options) {
    bool file_given = false;
    bool options_ended = false;  // after "--", so that a file named "-x" can be shown
    std::string_view answer;  // --help or --version, whichever came first, once every argument is known good
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool is_option = !options_ended && arg.starts_with("-") && arg != "-";
        if (!is_option) {
            // After "--" even "-y" is a file, and so one too many.
            if (file_given) return usage_error("extra operand '" + std::string(arg) + "'");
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
        } else if (arg == "--notes") {
            options.notes = true;
        } else if (arg == "--vt-wrap") {
            options.vt_wrap = true;
        } else {
            return usage_error(refused_argument(arg));
        }
    }
    if (answer == "--help") {
        std::printf("%s\n%s", usage, help_text);
        return answered("vornex-view");
    }
    if (answer == "--version") {
        std::printf("vornex-view %s\n", VORNEX_VERSION);
        return answered("vornex-view");
    }
    return file_given ? -1 : usage_error("missing file operand");
}

namespace {

// Reads the file through the look the options ask for; the status of the run.
int show(const ViewOptions& options, ByteSource& source) {
    Output out(write_out);
    Answer answer = Answer::go_on;
    const bool terminal = isatty(STDOUT_FILENO);
    const bool paged = !options.html && !options.no_pause && terminal;
    // On the terminal a signal that ends the run leaves its colours reset.
    if (terminal && !options.html) guard_terminal();
    AnsiSink ansi(out, paged, [&answer, &out] {
        std::fflush(stdout);
        answer = pause_for_key(more_prompt);
        if (answer != Answer::go_on) out.append("\x1b[0m\n");
        return answer == Answer::go_on;
    });
    // The page is for the public web site: it is titled by the file's name, not by its host folder.
    std::optional<HtmlSink> html;
    if (options.html) html.emplace(out, page_title(options.file));
    RowSink& look = html ? static_cast<RowSink&>(*html) : ansi;
    KeptNotes kept(look);
    const Notes notes = !options.html ? Notes::sysop : options.notes ? Notes::public_text : Notes::left_out;
    bool whole = true;
    try {
        whole = interpret_stream(source, kept, pc::clock_now(), notes, options.vt_wrap ? Wrap::vt : Wrap::dos);
    } catch (const ReadFailure& failure) {
        out.flush();
        std::fflush(stdout);
        std::fprintf(stderr, "vornex-view: cannot read %s: %s\n", name_of(failure.host_path).c_str(),
                     failure.why.c_str());
        return 1;
    }
    if (answer == Answer::go_on) {
        if (html) html->finish();
        else ansi.finish();
    }
    out.flush();
    const int status = finish_output();
    kept.tell();
    if (!whole) {
        std::fprintf(stderr, "vornex-view: %s: larger than %zu MiB, shown up to there\n",
                     name_of(source.host_path).c_str(), largest_display_file >> 20);
        return 1;
    }
    return answer == Answer::interrupt ? 128 + SIGINT : status;
}

// Standard input, its first block read already, so that input that cannot
// be read writes nothing at all, as a file that cannot be opened does.
int show_standard_input(const ViewOptions& options) {
    const auto refused = [](const std::string& why) {
        std::fprintf(stderr, "vornex-view: cannot read standard input: %s\n", why.c_str());
        return 1;
    };
    if (const std::string why = pc::standard_input_unreadable(); !why.empty()) return refused(why);
    std::string first(64 * 1024, '\0');
    const pc::ReadResult got = pc::read_standard_input(first.data(), first.size());
    if (got.failed()) return refused(std::strerror(got.error));
    first.resize(got.num_bytes);
    std::string_view unread = first;
    ByteSource source{[&unread](char* buffer, std::size_t n) {
                          if (unread.empty()) return pc::read_standard_input(buffer, n);
                          const std::size_t take = std::min(n, unread.size());
                          std::copy_n(unread.data(), take, buffer);
                          unread.remove_prefix(take);
                          return pc::ReadResult{take, 0};
                      },
                      {}, 0, {}};
    return show(options, source);
}

}  // namespace

int view_main(const ViewOptions& options) {
    if (options.file == standard_input) return show_standard_input(options);
    pc::DosFile file;
    std::size_t size = 0;
    if (!open_shown_file(options.file, file, size)) return 1;
    ByteSource source = file_source(file, options.file, size);
    source.unfollowed = pc::names_not_followed(file);
    const int status = show(options, source);
    pc::dos_close(file);
    return status;
}

}  // namespace vx::view
