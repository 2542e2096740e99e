// A child program for the tests of child programs, beside the test binary:
// VORNEX_CHILD_TEST says what it does.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool at_default(int sig) {
    struct sigaction current {};
    return sigaction(sig, nullptr, &current) == 0 && current.sa_handler == SIG_DFL;
}

void write_file(const char* name, const char* text) {
    const int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    (void)!write(fd, text, strlen(text));
    close(fd);
}

void on_term(int) {
    write_file("child.ended", "SIGTERM");
    _exit(0);
}

// Says it runs with its process id in child.pid, in the current directory,
// then waits to be ended, for at most ten seconds.
int linger(bool stubborn) {
    signal(SIGTERM, stubborn ? SIG_IGN : on_term);
    char pid[32];
    std::snprintf(pid, sizeof pid, "%d", static_cast<int>(getpid()));
    write_file("child.pid.new", pid);
    rename("child.pid.new", "child.pid");
    for (int tick = 0; tick < 100; ++tick) usleep(100'000);
    return 4;
}

}  // namespace

int main() {
    const char* what = std::getenv("VORNEX_CHILD_TEST");
    if (what == nullptr) return 2;
    // Ended by a signal, as a crash or a kill would end it.
    if (std::strcmp(what, "killed") == 0) kill(getpid(), SIGKILL);
    // Ctrl-C and Ctrl-\ reach the whole foreground process group, the parent too.
    if (std::strcmp(what, "interrupt") == 0) {
        kill(getppid(), SIGINT);
        kill(getppid(), SIGQUIT);
        return at_default(SIGINT) && at_default(SIGQUIT) ? 0 : 3;
    }
    // The parent is told to end while this runs; this waits to be ended with it.
    if (std::strcmp(what, "end-parent") == 0) {
        alarm(20);
        kill(getppid(), SIGTERM);
        for (;;) pause();
    }
    if (std::strcmp(what, "linger") == 0 || std::strcmp(what, "stubborn") == 0)
        return linger(std::strcmp(what, "stubborn") == 0);
    return 2;
}
