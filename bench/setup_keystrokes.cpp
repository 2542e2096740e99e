// Bytes that vornex-setup sends to an 80 x 25 xterm-256color terminal per
// keystroke: while a field of the basic settings form is edited, or, with
// "table", while the conference table's cursor moves and its pages turn.
// Each kind of keystroke against its floor: the bytes that only the cells it
// changed need (vt_screen.h). Under strace, also the writes each one took.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "vt_screen.h"

namespace {

// Everything the program writes until it has been quiet for `quiet_ms`, fed to the model terminal.
std::size_t drain(int fd, int quiet_ms, vt::Screen& terminal) {
    std::size_t total = 0;
    char buffer[4096];
    pollfd waiting{fd, POLLIN, 0};
    while (poll(&waiting, 1, quiet_ms) > 0) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0) break;
        terminal.feed({buffer, static_cast<std::size_t>(got)});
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
    for (char ch : std::string("C:\\BBS\\PCBOARD\\MAIN\\CONFERENCES\\CNAMES.@")) keys.push_back({std::string(1, ch), "typed character"});
    const char* edits[] = {"\x1b[H", "\x1b[C", "\x1b[C", "\x1b[2~", "X", "Y", "\x1b[3~", "\x7f",
                           "\x1b[F", "\x1b[D", "\x1b[D", "\x7f", "\x1b[2~", "Z"};
    for (const char* edit : edits) keys.push_back({edit, std::strlen(edit) == 1 && edit[0] != '\x7f' ? "typed character" : "edit key"});
    return keys;
}

// From the main menu into the table, then moves of the table cursor and turns of the page.
std::vector<Keystroke> table_keystrokes() {
    std::vector<Keystroke> keys = {{"2", nullptr}};
    const char* moves[] = {"\x1b[B", "\x1b[B", "\x1b[B", "\x1b[C", "\x1b[C", "\x1b[A", "\x1b[D", "\x1b[C",
                           "\x1b[C", "\x1b[C", "\x1b[C", "\x1b[C", "\x1b[C", "\x1b[A", "\x1b[A", "\x1b[A"};
    for (const char* move : moves) keys.push_back({move, "table move"});
    for (int page = 0; page < 4; ++page) keys.push_back({"\x1b[6~", "page turn"});
    for (int page = 0; page < 4; ++page) keys.push_back({"\x1b[5~", "page turn"});
    return keys;
}

struct Tally {
    const char* kind;
    std::size_t count = 0, total = 0, most = 0, floor = 0;
    int writes = 0, most_writes = 0;
};

double now() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The times of the program's write calls, from strace's log ("PID SECONDS write(...").
std::vector<double> write_times(const char* log) {
    std::vector<double> times;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) {
        const auto call = line.find(" write(");
        if (call == std::string::npos) continue;
        const auto start = line.rfind(' ', call - 1);
        times.push_back(std::atof(line.c_str() + (start == std::string::npos ? 0 : start + 1)));
    }
    return times;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3 || (argc == 3 && std::strcmp(argv[2], "table") != 0)) {
        std::fprintf(stderr, "usage: %s PATH-TO-vornex-setup [table]\n", argv[0]);
        return 2;
    }
    // With a strace to run it under, the write calls are counted too.
    const char* strace = std::getenv("BENCH_STRACE");
    char log[] = "/tmp/setup-keystrokes.XXXXXX";
    const bool tracing = strace != nullptr && *strace != '\0' && mkstemp(log) >= 0;
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    int fd = -1;
    const pid_t pid = forkpty(&fd, nullptr, nullptr, &size);
    if (pid < 0) return 1;
    if (pid == 0) {
        setenv("TERM", "xterm-256color", 1);
        if (tracing)
            execl(strace, strace, "-f", "-qq", "-ttt", "-e", "trace=write", "-o", log, argv[1], static_cast<char*>(nullptr));
        else
            execl(argv[1], argv[1], static_cast<char*>(nullptr));
        _exit(127);
    }
    vt::Screen terminal(25, 80);
    const std::size_t first_screen = drain(fd, tracing ? 1500 : 500, terminal);
    std::vector<Tally> tallies;
    std::vector<std::pair<double, Tally*>> sent_at;
    const std::vector<Keystroke> keys = argc == 3 ? table_keystrokes() : field_keystrokes();
    tallies.reserve(keys.size());
    for (const Keystroke& key : keys) {
        const vt::Screen before = terminal;
        const double at = now();
        if (write(fd, key.bytes.data(), key.bytes.size()) != static_cast<ssize_t>(key.bytes.size())) break;
        const std::size_t sent = drain(fd, tracing ? 300 : 100, terminal);
        Tally* tally = nullptr;
        if (key.kind != nullptr) {
            auto found = std::find_if(tallies.begin(), tallies.end(), [&](const Tally& t) { return t.kind == key.kind; });
            if (found == tallies.end()) found = tallies.insert(tallies.end(), Tally{key.kind});
            tally = &*found;
            ++tally->count;
            tally->total += sent;
            tally->most = std::max(tally->most, sent);
            tally->floor += vt::changed_cell_floor(before, terminal);
        }
        sent_at.emplace_back(at, tally);
    }
    // The whole group, so that a strace in between ends with the program.
    const double ended_at = now();
    kill(-pid, SIGTERM);
    drain(fd, 200, terminal);
    waitpid(pid, nullptr, 0);
    if (tracing) {
        const std::vector<double> writes = write_times(log);
        for (std::size_t i = 0; i < sent_at.size(); ++i) {
            // The writes of the end are no keystroke's.
            const double until = i + 1 < sent_at.size() ? sent_at[i + 1].first : ended_at;
            const auto count = std::count_if(writes.begin(), writes.end(), [&](double t) { return t >= sent_at[i].first && t < until; });
            if (Tally* tally = sent_at[i].second) {
                tally->writes += static_cast<int>(count);
                tally->most_writes = std::max(tally->most_writes, static_cast<int>(count));
            }
        }
        unlink(log);
    }
    std::printf("first screen %zu bytes", first_screen);
    if (terminal.unknown() > 0) std::printf(" (%d controls not followed: the floors are unsure)", terminal.unknown());
    std::printf("\n");
    for (const Tally& t : tallies) {
        const double per = static_cast<double>(t.total) / static_cast<double>(t.count);
        const double floor = static_cast<double>(t.floor) / static_cast<double>(t.count);
        std::printf("  %-16s %3zu x %6.1f bytes, at most %4zu   floor %6.1f   ratio %s", t.kind, t.count, per, t.most, floor,
                    t.floor == 0 ? "-" : std::to_string(per / floor).substr(0, 4).c_str());
        if (tracing) std::printf("   writes %.1f each, at most %d", static_cast<double>(t.writes) / static_cast<double>(t.count), t.most_writes);
        std::printf("\n");
    }
    return 0;
}
