#include "session.h"

#include <unistd.h>

#include <cstdio>

#include "console.h"
#include "run_state.h"
#include "terminal.h"

namespace pc {

void start_program() {
    auto& state = detail::run_state();
    state.terminal = terminal::open(pc_screen());
    state.route = state.terminal && isatty(STDOUT_FILENO) ? detail::StdoutRoute::screen : detail::StdoutRoute::real;
}

int end_program(int status) {
    auto& state = detail::run_state();
    if (state.terminal) {
        terminal::close();
        state.terminal = false;
    }
    if (state.route == detail::StdoutRoute::real) {
        if (std::fflush(stdout) != 0 || std::ferror(stdout)) state.stdout_failed = true;
        if (state.stdout_failed) {
            std::fputs("error: standard output could not be written\n", stderr);
            return 1;
        }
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
