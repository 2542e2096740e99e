#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstddef>

#include "ending_signals.h"
#include "key_terminal.h"
#include "run_state.h"
#include "terminal.h"

namespace pc::detail {

namespace {

sigset_t ignored_at_start;  // left ignored, for nohup and the like
int wake_pipe[2] = {-1, -1};
sigset_t ending_set;        // blocked while a handler runs, so that one finishes
std::atomic<pid_t> running_child{0};
static_assert(std::atomic<pid_t>::is_always_lock_free);

// How long a child program has to end before it is killed.
constexpr int child_grace_ticks = 150;
constexpr timespec child_tick{0, 10'000'000};

constexpr std::array fault_signals = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGSYS, SIGABRT};

bool is_fault(int sig) { return std::find(fault_signals.begin(), fault_signals.end(), sig) != fault_signals.end(); }

// A child program ends with this process, before the terminal is given back,
// so that it never draws over the shell. A fault here is no fault of the
// child's: it is only asked to end.
void end_running_child(int sig) {
    const pid_t child = running_child.exchange(0);
    if (child <= 0) return;
    kill(child, is_fault(sig) ? SIGTERM : sig);
    for (int tick = 0; tick < child_grace_ticks; ++tick) {
        if (waitpid(child, nullptr, WNOHANG) != 0) return;
        nanosleep(&child_tick, nullptr);
    }
    kill(child, SIGKILL);
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {}
}

// Async-signal-safe. A full pipe already wakes the reader, so a failed write is fine.
void wake_reader() {
    const int saved = errno;
    const char byte = 0;
    if (wake_pipe[1] >= 0) (void)!write(wake_pipe[1], &byte, 1);
    errno = saved;
}

void on_resize(int) {
    terminal::note_resize();
    wake_reader();
}

}  // namespace

void catch_stops(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int stop : stop_signals) sigaddset(&action.sa_mask, stop);
    for (const int stop : stop_signals) {
        struct sigaction current {};
        if (sigaction(stop, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
        sigaction(stop, &action, nullptr);
    }
}

bool in_foreground(int fd) {
    const pid_t group = tcgetpgrp(fd);
    return group >= 0 && group == getpgrp();
}

void raise_at_default(int sig) {
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(sig, &fallback, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(sig);
}

void stop_by_default(int sig, void (*handler)(int)) {
    raise_at_default(sig);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    sigprocmask(SIG_BLOCK, &only, nullptr);
    catch_stops(handler);
}

namespace {

// The temporary file of a replacement goes, the terminal is the shell's
// again, and then the signal ends the process as it would have.
void end_now(int sig) {
    end_running_child(sig);
    remove_temporary_files();
    terminal::restore_from_signal();
    key_terminal::restore_from_signal();
    raise_at_default(sig);
}

// The signals after which the open editor saves first: a dropped session, a
// shutdown, and Ctrl-C, which would otherwise lose the row being typed.
constexpr std::array saving_signals = {SIGHUP, SIGTERM, SIGINT};

void on_ending_signal(int sig) {
    // The reader may sit in poll on another thread, so it is woken, not only interrupted.
    const bool saves = std::find(saving_signals.begin(), saving_signals.end(), sig) != saving_signals.end();
    if (saves && hold_signal_for_save(sig)) {
        wake_reader();
        return;
    }
    end_now(sig);
}

bool ignored_now(int sig) {
    struct sigaction current {};
    return sigaction(sig, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

void handle(int sig, void (*handler)(int)) {
    if (ignored_now(sig)) {
        sigaddset(&ignored_at_start, sig);
        return;
    }
    struct sigaction action {};
    action.sa_handler = handler;
    // An open, read or write goes on after a resize instead of failing.
    action.sa_flags = SA_RESTART;
    action.sa_mask = ending_set;
    sigaction(sig, &action, nullptr);
}

}  // namespace

int wake_fd() { return wake_pipe[0]; }

void drain_wake() {
    char bytes[64];
    while (wake_pipe[0] >= 0 && read(wake_pipe[0], bytes, sizeof bytes) > 0) {}
}

void end_by_signal(int sig, void (*last_words)()) {
    end_running_child(sig);
    remove_temporary_files();
    terminal::restore_from_signal();
    key_terminal::restore_from_signal();
    if (last_words != nullptr) last_words();
    raise_at_default(sig);
    _exit(128 + sig);  // only when the signal could not end the process
}

void install_signal_handlers() {
    if (wake_pipe[0] < 0 && pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) wake_pipe[0] = wake_pipe[1] = -1;
    sigemptyset(&ignored_at_start);
    sigemptyset(&ending_set);
    for (const int sig : ending_signals) sigaddset(&ending_set, sig);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigaddset(&ending_set, sig);
    for (const int sig : ending_signals) handle(sig, on_ending_signal);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) handle(sig, on_ending_signal);
    handle(SIGWINCH, on_resize);
    // A file-size limit then fails the write, which is reported like a full disk.
    if (!ignored_now(SIGXFSZ)) signal(SIGXFSZ, SIG_IGN);
    else sigaddset(&ignored_at_start, SIGXFSZ);
}

ChildSignals hand_interrupts_to_child() {
    ChildSignals saved;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &saved.interrupt);
    sigaction(SIGQUIT, &ignore, &saved.quit);
    return saved;
}

void take_interrupts_back(const ChildSignals& saved) {
    sigaction(SIGINT, &saved.interrupt, nullptr);
    sigaction(SIGQUIT, &saved.quit, nullptr);
}

void note_running_child(pid_t child) { running_child.store(child); }

sigset_t child_default_signals() {
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int sig : {SIGINT, SIGQUIT, SIGXFSZ}) {
        if (sigismember(&ignored_at_start, sig) != 1) sigaddset(&defaults, sig);
    }
    return defaults;
}

}  // namespace pc::detail
