#include "session.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "console.h"
#include "devices.h"
#include "run_state.h"
#include "terminal.h"

namespace pc {

namespace {

// Length of the UTF-8 character at the start of `text` that a terminal shows
// as text; 0 for a control byte, a C1 control, or a byte that is not UTF-8.
std::size_t shown_character(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned lead = byte(0);
    if (lead < 0x80) return lead >= 0x20 && lead != 0x7F ? 1 : 0;
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || text.size() < length) return 0;
    char32_t ch = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        ch = (ch << 6) | (byte(i) & 0x3F);
    }
    constexpr char32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool sound = ch >= shortest[length] && ch <= 0x10FFFF && (ch < 0xD800 || ch > 0xDFFF);
    return sound && (ch < 0x80 || ch > 0x9F) ? length : 0;
}

// A line for standard error with every byte that is no text written as \xNN,
// so that a name from the data cannot send a terminal a control sequence.
std::string visible_text(std::string_view line) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string shown;
    shown.reserve(line.size());
    while (!line.empty()) {
        const std::size_t length = shown_character(line);
        if (length > 0) {
            shown += line.substr(0, length);
        } else {
            const auto byte = static_cast<unsigned char>(line[0]);
            shown += {'\\', 'x', hex[byte >> 4], hex[byte & 15]};
        }
        line.remove_prefix(std::max<std::size_t>(length, 1));
    }
    return shown;
}

void write_failure_lines() {
    auto& state = detail::run_state();
    for (const auto& line : state.failures) std::fprintf(stderr, "%s\n", line.c_str());
    state.failures.clear();
}

void finish_standard_output(int status) {
    auto& state = detail::run_state();
    if (state.stdout_terminal) detail::write_stdout(screen_as_text(pc_screen()));
    state.stdout_terminal = false;
    if (state.hold_output) {
        state.hold_output = false;
        if (status != 0) detail::write_stdout(state.held_output);
        state.held_output.clear();
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) state.stdout_failed = true;
}

// A standard descriptor that the caller left closed would be the next file
// opened, and the messages meant for it would be written into that file.
// Output meant for a closed standard output is still lost, and said so.
void keep_standard_descriptors_open() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        if (fd == STDOUT_FILENO) detail::run_state().stdout_closed = true;
        const int null = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (null >= 0 && null != fd) close(null);
    }
}

}  // namespace

void start_program(std::string_view name, ProgramKind kind) {
    keep_standard_descriptors_open();
    auto& state = detail::run_state();
    state.program = std::string(name);
    detail::install_signal_handlers();
    state.no_terminal = terminal::open(pc_screen(), kind == ProgramKind::batch);
    state.terminal = state.no_terminal == NoTerminal::none;
    const bool stdout_tty = isatty(STDOUT_FILENO) == 1;
    state.route = state.terminal && stdout_tty ? detail::StdoutRoute::screen : detail::StdoutRoute::real;
    state.stdout_terminal = !state.terminal && stdout_tty;
    if (state.terminal) detail::start_pacer();
}

void name_program(std::string_view name) { detail::run_state().program = std::string(name); }

void want_mouse(bool wanted) { terminal::want_mouse(wanted); }

void want_own_screen(bool wanted) { terminal::want_own_screen(wanted); }

void write_output_only_on_failure() { detail::run_state().hold_output = true; }

bool has_terminal() { return detail::run_state().terminal; }

NoTerminal why_no_terminal() { return detail::run_state().no_terminal; }

std::string terminal_type() {
    const char* type = std::getenv("TERM");
    return type == nullptr ? std::string() : std::string(type);
}

void note_failure(std::string_view text) {
    auto& state = detail::run_state();
    std::string line = visible_text(state.program + ": " + std::string(text));
    // A file that fails to read and then to write for the same reason is one line.
    if (!state.noted.insert(line).second) return;
    if (const BenchCalls* bench = devices().bench)
        bench->standard_error(std::move(line));
    else
        state.failures.push_back(std::move(line));
}

int end_program(int status) {
    auto& state = detail::run_state();
    if (state.terminal) {
        detail::stop_pacer();
        const auto lock = detail::hold_screen();
        const auto last = terminal::close();
        state.terminal = false;
        // A screen gone from view follows as text: the closing messages stay
        // in the shell, and a batch run made too small keeps its report.
        if (last != terminal::LastScreen::in_view && isatty(STDOUT_FILENO) == 1) {
            state.route = detail::StdoutRoute::real;
            state.stdout_terminal = last == terminal::LastScreen::as_text;
        }
    }
    if (state.route == detail::StdoutRoute::real) finish_standard_output(status);
    write_failure_lines();
    if (state.stdout_failed) {
        std::fprintf(stderr, "%s: standard output could not be written\n", state.program.c_str());
        return 1;
    }
    return status;
}

void detail::end_run_without_input() {
    run_save_before_end();
    // Outside the handler, what the save could not write is said before the signal ends the run.
    if (const int sig = signal_held_for_save()) end_by_signal(sig, write_failure_lines);
    note_failure(run_state().terminal ? "the terminal is gone; the run ends" : "standard input has ended; the run ends");
    remove_temporary_files();
    std::exit(end_program(1));
}

void end_run_out_of_memory() {
    detail::run_save_before_end();
    note_failure("not enough memory to go on; the run ends");
    detail::remove_temporary_files();
    std::exit(end_program(1));
}

void detail::end_run_at_size_notice() {
    // The table's current record is written first, as on a hangup.
    run_save_before_end();
    note_failure("left at the notice that the terminal is smaller than 80 x 25");
    remove_temporary_files();
    std::exit(end_program(1));
}

}  // namespace pc
