#include "key_terminal.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>

#include "ending_signals.h"
#include "run_state.h"

namespace pc::key_terminal {

namespace {

struct KeyTerminal {
    int fd = -1;
    termios shell_modes{};
    termios raw_modes{};
};

KeyTerminal state;
// Drawn again by the stop handler on going on, so a fixed buffer set while not raw.
char redrawn[256];
std::size_t redrawn_size = 0;
std::atomic<bool> is_raw{false};  // read by the handlers
static_assert(std::atomic<bool>::is_always_lock_free);

bool in_foreground() { return detail::in_foreground(state.fd); }

void on_stop(int sig);

void handle_stops() { detail::catch_stops(on_stop); }

// The process stops with the shell's modes and goes on with its own, once it
// is in the foreground again; in the background its next read stops it anew.
void on_stop(int sig) {
    const int saved_errno = errno;
    const bool was_raw = is_raw.load();
    if (was_raw) tcsetattr(state.fd, TCSANOW, &state.shell_modes);
    detail::stop_by_default(sig, on_stop);
    // Continued.
    if (was_raw && in_foreground()) {
        tcsetattr(state.fd, TCSANOW, &state.raw_modes);
        (void)!write(state.fd, redrawn, redrawn_size);
    }
    errno = saved_errno;
}

}  // namespace

bool open() {
    if (state.fd >= 0) return true;
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    state.fd = fd;
    if (!isatty(fd) || !in_foreground() || tcgetattr(fd, &state.shell_modes) != 0) {
        ::close(fd);
        state.fd = -1;
        return false;
    }
    state.raw_modes = state.shell_modes;
    // Without ISIG a Ctrl-C arrives as a key, so the terminal is never left raw by it.
    state.raw_modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
    state.raw_modes.c_cc[VMIN] = 1;
    state.raw_modes.c_cc[VTIME] = 0;
    detail::install_signal_handlers();
    handle_stops();
    return true;
}

bool raw(std::string_view shown) {
    if (state.fd < 0) return false;
    redrawn_size = std::min(shown.size(), sizeof redrawn);
    std::copy_n(shown.data(), redrawn_size, redrawn);
    detail::drop_typed_keys();
    is_raw = true;
    if (tcsetattr(state.fd, TCSAFLUSH, &state.raw_modes) == 0) return true;
    is_raw = false;
    return false;
}

void cooked() {
    if (state.fd < 0 || !is_raw) return;
    tcsetattr(state.fd, TCSAFLUSH, &state.shell_modes);
    is_raw = false;
    detail::drop_typed_keys();
}

int input_fd() { return state.fd >= 0 ? state.fd : STDIN_FILENO; }

void restore_from_signal() {
    if (state.fd < 0) return;
    if (is_raw) tcsetattr(state.fd, TCSANOW, &state.shell_modes);
    constexpr char reset[] = "\x1b[0m\n";
    (void)!write(state.fd, reset, sizeof reset - 1);
}

}  // namespace pc::key_terminal
