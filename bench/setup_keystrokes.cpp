// Bytes that vornex-setup sends to an 80 x 25 xterm-256color terminal per
// keystroke: while a field of the basic settings form is edited, or, with
// "table", while the conference table's cursor moves and its pages turn.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

struct Keystroke {
    std::string bytes;
    const char* kind;  // keystrokes of one kind are added up together; nullptr: not measured
};

std::vector<Keystroke> field_keystrokes() {
    std::vector<Keystroke> keys;
    // One character more than the field holds: the last one replaces the 39th.
    for (char ch : std::string("C:\\BBS\\PCBOARD\\MAIN\\CONFERENCES\\CNAMES.@")) keys.push_back({std::string(1, ch), "keystroke"});
    const char* edits[] = {"\x1b[H", "\x1b[C", "\x1b[C", "\x1b[2~", "X", "Y", "\x1b[3~", "\x7f",
                           "\x1b[F", "\x1b[D", "\x1b[D", "\x7f", "\x1b[2~", "Z"};
    for (const char* edit : edits) keys.push_back({edit, "keystroke"});
    return keys;
}

// From the main menu into the table, then moves of the table cursor and turns of the page.
std::vector<Keystroke> table_keystrokes() {
    std::vector<Keystroke> keys = {{"2", nullptr}};
    const char* moves[] = {"\x1b[B", "\x1b[B", "\x1b[B", "\x1b[C", "\x1b[C", "\x1b[A", "\x1b[D", "\x1b[C",
                           "\x1b[C", "\x1b[C", "\x1b[C", "\x1b[C", "\x1b[C", "\x1b[A", "\x1b[A", "\x1b[A"};
    for (const char* move : moves) keys.push_back({move, "cursor move"});
    for (int page = 0; page < 4; ++page) keys.push_back({"\x1b[6~", "page"});
    for (int page = 0; page < 4; ++page) keys.push_back({"\x1b[5~", "page"});
    return keys;
}

struct Tally {
    const char* kind;
    std::size_t count = 0, total = 0, most = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3 || (argc == 3 && std::strcmp(argv[2], "table") != 0)) {
        std::fprintf(stderr, "usage: %s PATH-TO-vornex-setup [table]\n", argv[0]);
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
    std::vector<Tally> tallies;
    for (const Keystroke& key : argc == 3 ? table_keystrokes() : field_keystrokes()) {
        if (write(fd, key.bytes.data(), key.bytes.size()) != static_cast<ssize_t>(key.bytes.size())) break;
        const std::size_t sent = drain(fd, 100);
        if (key.kind == nullptr) continue;
        auto tally = std::find_if(tallies.begin(), tallies.end(), [&](const Tally& t) { return t.kind == key.kind; });
        if (tally == tallies.end()) tally = tallies.insert(tallies.end(), Tally{key.kind});
        ++tally->count;
        tally->total += sent;
        tally->most = std::max(tally->most, sent);
    }
    kill(pid, SIGTERM);
    drain(fd, 200);
    waitpid(pid, nullptr, 0);
    std::printf("first screen %zu bytes", first_screen);
    for (const Tally& t : tallies)
        std::printf("; %zu x %s, %zu bytes, %.1f per %s, at most %zu", t.count, t.kind, t.total,
                    static_cast<double>(t.total) / static_cast<double>(t.count), t.kind, t.most);
    std::printf("\n");
    return 0;
}
