// Bytes that vornex-setup sends to an 80 x 25 xterm-256color terminal per
// keystroke while a field of the basic settings form is edited.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Everything the program writes until it has been quiet for `quiet_ms`.
std::size_t drain(int fd, int quiet_ms) {
    std::size_t total = 0;
    char buffer[4096];
    pollfd waiting{fd, POLLIN, 0};
    while (poll(&waiting, 1, quiet_ms) > 0) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0) break;
        total += static_cast<std::size_t>(got);
    }
    return total;
}

std::vector<std::string> keystrokes() {
    std::vector<std::string> keys;
    // One character more than the field holds: the last one replaces the 39th.
    for (char ch : std::string("C:\\BBS\\PCBOARD\\MAIN\\CONFERENCES\\CNAMES.@")) keys.emplace_back(1, ch);
    const char* edits[] = {"\x1b[H", "\x1b[C", "\x1b[C", "\x1b[2~", "X", "Y", "\x1b[3~", "\x7f",
                           "\x1b[F", "\x1b[D", "\x1b[D", "\x7f", "\x1b[2~", "Z"};
    for (const char* edit : edits) keys.emplace_back(edit);
    return keys;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PATH-TO-vornex-setup\n", argv[0]);
        return 2;
    }
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    int fd = -1;
    const pid_t pid = forkpty(&fd, nullptr, nullptr, &size);
    if (pid < 0) return 1;
    if (pid == 0) {
        setenv("TERM", "xterm-256color", 1);
        execl(argv[1], argv[1], static_cast<char*>(nullptr));
        _exit(127);
    }
    const std::size_t first_screen = drain(fd, 500);
    std::size_t total = 0;
    const auto keys = keystrokes();
    for (const std::string& key : keys) {
        if (write(fd, key.data(), key.size()) != static_cast<ssize_t>(key.size())) break;
        total += drain(fd, 100);
    }
    kill(pid, SIGTERM);
    drain(fd, 200);
    waitpid(pid, nullptr, 0);
    std::printf("first screen %zu bytes; %zu keystrokes, %zu bytes, %.1f bytes per keystroke\n", first_screen,
                keys.size(), total, static_cast<double>(total) / static_cast<double>(keys.size()));
    return 0;
}
