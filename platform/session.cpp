#include "session.h"

#include <unistd.h>

#include <cstdio>

#include "console.h"
#include "run_state.h"
#include "terminal.h"

namespace pc {

void start_program(std::string_view name) {
    auto& state = detail::run_state();
    state.program = std::string(name);
    state.terminal = terminal::open(pc_screen());
    state.route = state.terminal && isatty(STDOUT_FILENO) ? detail::StdoutRoute::screen : detail::StdoutRoute::real;
}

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
        terminal::close();
        state.terminal = false;
    }
    if (state.route == detail::StdoutRoute::real) {
        if (std::fflush(stdout) != 0 || std::ferror(stdout)) state.stdout_failed = true;
    }
    for (const auto& line : state.failures) std::fprintf(stderr, "%s\n", line.c_str());
    state.failures.clear();
    if (state.stdout_failed) {
        std::fprintf(stderr, "%s: standard output could not be written\n", state.program.c_str());
        return 1;
    }
    return status;
}

TestBench& start_test() {
    static TestBench bench;
    bench = TestBench{};
    auto& state = detail::run_state();
    state = detail::RunState{};
    state.route = detail::StdoutRoute::bench;
    state.bench = &bench;
    pc_screen() = Screen{};
    return bench;
}

TestBench* test_bench() { return detail::run_state().bench; }

void stop_test() { detail::run_state() = detail::RunState{}; }

}  // namespace pc
