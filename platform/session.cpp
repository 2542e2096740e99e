#include "session.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "console.h"
#include "cp437.h"
#include "folder_index.h"
#include "run_state.h"
#include "terminal.h"

namespace pc {

namespace {

bool blank(std::string_view row) { return row.find_first_not_of(std::string_view(" \0", 2)) == std::string_view::npos; }

// The last screen as lines of text, for a run whose screen was never drawn;
// runs of blank rows become one empty line.
std::string screen_as_text(const Screen& screen) {
    std::string text;
    bool gap = false;
    for (int row = 1; row <= screen_rows; ++row) {
        std::array<char, screen_cols> buffer;
        std::string_view line = row_text(screen, row, buffer);
        if (blank(line)) {
            gap = !text.empty();
            continue;
        }
        if (gap) text += '\n';
        gap = false;
        line = line.substr(0, line.find_last_not_of(std::string_view(" \0", 2)) + 1);
        text += cp437_to_utf8(line, true) + '\n';
    }
    return text;
}

// A line for a terminal: its control bytes show as their glyphs, so that a
// name from the data cannot send the terminal a control sequence.
std::string without_controls(std::string_view line) {
    std::string shown;
    for (const char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            shown += cp437_to_utf8(std::string_view(&c, 1), true);
        else
            shown += c;
    }
    return shown;
}

void write_failure_lines() {
    auto& state = detail::run_state();
    const bool terminal = isatty(STDERR_FILENO) == 1;
    for (const auto& line : state.failures)
        std::fprintf(stderr, "%s\n", terminal ? without_controls(line).c_str() : line.c_str());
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
void keep_standard_descriptors_open() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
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
    state.terminal = terminal::open(pc_screen(), kind == ProgramKind::batch);
    const bool stdout_tty = isatty(STDOUT_FILENO) == 1;
    state.route = state.terminal && stdout_tty ? detail::StdoutRoute::screen : detail::StdoutRoute::real;
    state.stdout_terminal = !state.terminal && stdout_tty;
    if (state.terminal) detail::start_pacer();
}

void write_output_only_on_failure() { detail::run_state().hold_output = true; }

std::string_view program_name() { return detail::run_state().program; }

bool has_terminal() { return detail::run_state().terminal; }

void note_failure(std::string_view text) {
    auto& state = detail::run_state();
    std::string line = state.program + ": " + std::string(text);
    if (state.bench)
        state.bench->failures.push_back(std::move(line));
    else
        state.failures.push_back(std::move(line));
}

int end_program(int status) {
    auto& state = detail::run_state();
    if (state.terminal) {
        detail::stop_pacer();
        const auto lock = detail::hold_screen();
        const bool in_view = terminal::close();
        state.terminal = false;
        // A terminal made too small during the run still gets the last screen, as text.
        if (!in_view && isatty(STDOUT_FILENO) == 1) {
            state.route = detail::StdoutRoute::real;
            state.stdout_terminal = true;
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
    note_failure(run_state().terminal ? "the terminal is gone; the run ends" : "standard input has ended; the run ends");
    remove_temporary_files();
    std::exit(end_program(1));
}

TestBench& start_test(std::string_view program) {
    static TestBench bench;
    bench = TestBench{};
    auto& state = detail::run_state();
    state = detail::RunState{};
    state.program = std::string(program);
    state.route = detail::StdoutRoute::bench;
    state.bench = &bench;
    pc_screen() = Screen{};
    detail::start_lookups();
    return bench;
}

TestBench* test_bench() { return detail::run_state().bench; }

void stop_test() { detail::run_state() = detail::RunState{}; }

}  // namespace pc
