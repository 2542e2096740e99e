// The pause at "@MORE@": one key from the terminal, without echo.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include "viewer.h"

namespace vx::view {

namespace {

constexpr char ctrl_c = 3;
constexpr char escape = 27;
// Save the cursor, show the prompt; then back to the saved place and wipe it.
constexpr const char* save_cursor = "\x1b" "7";
constexpr const char* restore_and_erase = "\x1b" "8\x1b[0m\x1b[K";

// What a signal handler needs to give the terminal back during a pause.
volatile std::sig_atomic_t raw_tty = -1;
termios saved{};

void give_back_and_leave(int signal_number) {
    if (raw_tty >= 0) tcsetattr(raw_tty, TCSANOW, &saved);
    constexpr char reset[] = "\x1b[0m\n";
    [[maybe_unused]] const ssize_t ignored = write(STDOUT_FILENO, reset, sizeof reset - 1);
    _exit(128 + signal_number);
}

int read_one_key(int tty) {
    if (tcgetattr(tty, &saved) != 0) return -1;
    termios raw = saved;
    // Without ISIG a Ctrl-C arrives as a key, so the terminal is never left raw.
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    raw_tty = tty;
    if (tcsetattr(tty, TCSAFLUSH, &raw) != 0) {
        raw_tty = -1;
        return -1;
    }
    char key = 0;
    const ssize_t got = read(tty, &key, 1);
    // The rest of an arrow key's sequence must not answer the next pause.
    tcsetattr(tty, TCSAFLUSH, &saved);
    raw_tty = -1;
    return got == 1 ? static_cast<unsigned char>(key) : -1;
}

}  // namespace

void guard_terminal() {
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal_number, give_back_and_leave);
}

bool pause_for_key(const std::string& prompt) {
    const int tty = open("/dev/tty", O_RDWR | O_NOCTTY);
    if (tty < 0) return true;
    std::fputs(save_cursor, stdout);
    std::fputs(prompt.c_str(), stdout);
    std::fflush(stdout);
    const int key = read_one_key(tty);
    close(tty);
    std::fputs(restore_and_erase, stdout);
    return !(key == 'q' || key == 'Q' || key == escape || key == ctrl_c);
}

}  // namespace vx::view
