#pragma once
// The signals whose default action ends the process, but SIGKILL: those after
// which a program gives the terminal back before it ends.
#include <signal.h>

#include <array>

namespace pc {

inline constexpr std::array ending_signals = {
    SIGHUP,  SIGINT,  SIGQUIT, SIGILL,    SIGTRAP, SIGABRT, SIGBUS,   SIGFPE, SIGUSR1, SIGSEGV,
    SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,   SIGSTKFLT, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSYS,
};

// The signals that stop a process by default; a program with the terminal
// lets them stop it with the shell's modes on it.
inline constexpr std::array stop_signals = {SIGTSTP, SIGTTIN, SIGTTOU};

namespace detail {
// Sets `handler` for each stop signal still at its default: one ignored from
// the start stays ignored, and one set again after a stop is set once more.
void catch_stops(void (*handler)(int));
// Whether this process's group has `fd`'s terminal in the foreground.
bool in_foreground(int fd);
// Lets `sig` act as it would have without this program's handler: its default
// action, unblocked, raised; back here once a stop is continued. Async-signal-safe.
void raise_at_default(int sig);
// A stop handler's stop: `sig` stops the process as its default would; once
// continued, `sig` is blocked again for the rest of the handler, and `handler`
// catches the stop signals once more. Async-signal-safe.
void stop_by_default(int sig, void (*handler)(int));
}  // namespace detail

}  // namespace pc
