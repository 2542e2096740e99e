// The pause at "@MORE@": one key from the terminal, without echo.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>

#include "ending_signals.h"
#include "viewer.h"

namespace vx::view {

namespace {

constexpr char ctrl_c = 3;
constexpr char escape = 27;
// The bytes of an escape sequence come together; after a lone Esc nothing comes this soon.
constexpr int sequence_gap_ms = 100;
// A sequence longer than any key's is a paste or line noise, not one key.
constexpr int longest_sequence = 16;
// Save the cursor, show the prompt; then back to the saved place and wipe it.
constexpr const char* save_cursor = "\x1b" "7";
constexpr const char* restore_and_erase = "\x1b" "8\x1b[0m\x1b[K";

// What a signal handler needs to give the terminal back during a pause.
volatile std::sig_atomic_t raw_tty = -1;
termios saved{};

// The terminal as it was, and the status of the signal: a Ctrl-C sent ends as
// one typed at the pause does.
void give_back_and_end(int signal_number) {
    if (raw_tty >= 0) tcsetattr(raw_tty, TCSANOW, &saved);
    constexpr char reset[] = "\x1b[0m\n";
    [[maybe_unused]] const ssize_t ignored = write(STDOUT_FILENO, reset, sizeof reset - 1);
    _exit(128 + signal_number);
}

template <typename Each>
void for_each_ending_signal(Each each) {
    for (const int signal_number : pc::ending_signals) each(signal_number);
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) each(signal_number);
}

bool read_byte(int fd, char& byte) {
    ssize_t got = 0;
    do got = read(fd, &byte, 1);
    while (got < 0 && errno == EINTR);
    return got == 1;
}

// The next byte, when one comes within `sequence_gap_ms`.
bool byte_soon(int fd, char& byte) {
    pollfd waiting{fd, POLLIN, 0};
    int ready = 0;
    do ready = poll(&waiting, 1, sequence_gap_ms);
    while (ready < 0 && errno == EINTR);
    return ready > 0 && read_byte(fd, byte);
}

// The rest of a sequence whose Esc and `first` byte are read: CSI runs to its
// final byte, SS3 takes one more, and Alt with a key is the two alone.
void skip_sequence(int fd, char first) {
    char byte = first;
    if (first == 'O') {
        byte_soon(fd, byte);
    } else if (first == '[') {
        for (int i = 0; i < longest_sequence && byte_soon(fd, byte); ++i)
            if (byte >= 0x40 && byte <= 0x7e) break;
    }
}

void show_prompt(const std::string& prompt) {
    std::fputs(save_cursor, stdout);
    std::fputs(prompt.c_str(), stdout);
    std::fflush(stdout);
}

// The prompt shows once the keys typed before it are dropped, so that a key
// typed as soon as it shows is the answer.
Answer answer_at(int tty, const std::string& prompt) {
    if (tcgetattr(tty, &saved) != 0) {
        show_prompt(prompt);
        return Answer::go_on;
    }
    termios raw = saved;
    // Without ISIG a Ctrl-C arrives as a key, so the terminal is never left raw.
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    raw_tty = tty;
    const bool is_raw = tcsetattr(tty, TCSAFLUSH, &raw) == 0;
    show_prompt(prompt);
    const Answer answer = is_raw ? read_answer(tty) : Answer::go_on;
    // Whatever else was typed must not answer the next pause.
    tcsetattr(tty, TCSAFLUSH, &saved);
    raw_tty = -1;
    return answer;
}

}  // namespace

Answer read_answer(int fd) {
    char key = 0;
    if (!read_byte(fd, key)) return Answer::go_on;
    if (key == ctrl_c) return Answer::interrupt;
    if (key == 'q' || key == 'Q') return Answer::stop;
    if (key != escape) return Answer::go_on;
    char next = 0;
    // Esc alone, or pressed twice, is the reader's own Esc.
    if (!byte_soon(fd, next) || next == escape) return Answer::stop;
    skip_sequence(fd, next);
    return Answer::go_on;
}

void guard_terminal() {
    struct sigaction guard {};
    guard.sa_handler = give_back_and_end;
    // A second signal waits until the first has given the terminal back.
    sigemptyset(&guard.sa_mask);
    for_each_ending_signal([&guard](int signal_number) { sigaddset(&guard.sa_mask, signal_number); });
    for_each_ending_signal([&guard](int signal_number) {
        struct sigaction current {};
        // One ignored from the start (nohup's SIGHUP) stays ignored.
        if (sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) return;
        sigaction(signal_number, &guard, nullptr);
    });
}

Answer pause_for_key(const std::string& prompt) {
    const int tty = open("/dev/tty", O_RDWR | O_NOCTTY);
    if (tty < 0) return Answer::go_on;
    const Answer answer = answer_at(tty, prompt);
    close(tty);
    std::fputs(restore_and_erase, stdout);
    return answer;
}

}  // namespace vx::view
