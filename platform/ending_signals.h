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

namespace detail {
// Lets `sig` act as it would have without this program's handler: its default
// action, unblocked, raised; back here once a stop is continued. Async-signal-safe.
void raise_at_default(int sig);
}  // namespace detail

}  // namespace pc
