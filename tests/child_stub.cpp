// A child program for the tests of child programs, beside the test binary:
// VORNEX_CHILD_TEST says what it does.
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

bool at_default(int sig) {
    struct sigaction current {};
    return sigaction(sig, nullptr, &current) == 0 && current.sa_handler == SIG_DFL;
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
    return 2;
}
