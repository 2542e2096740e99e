#include "child.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "devices.h"
#include "interrupted.h"
#include "path_walk.h"
#include "run_state.h"
#include "terminal.h"

extern char** environ;

namespace pc {

namespace {

// The folder of the running executable: the programs are installed together.
std::string own_folder() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return {};
    std::string folder(path, static_cast<std::size_t>(length));
    return folder.substr(0, folder.rfind('/') + 1);
}

void suspend_terminal() {
    if (!detail::run_state().terminal) return;
    const auto lock = detail::hold_screen();
    terminal::suspend();
}

void resume_terminal() {
    if (!detail::run_state().terminal) return;
    const auto lock = detail::hold_screen();
    terminal::resume();
    detail::drop_typed_keys();
}

std::string last_failure;
std::vector<std::string> last_messages;

// The lines written to `fd` from its start; a line cut short by the end counts.
std::vector<std::string> lines_of(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = detail::retry_interrupted([&] { return pread(fd, buffer, sizeof buffer, text.size()); })) > 0)
        text.append(buffer, static_cast<std::size_t>(got));
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}
bool last_started = false;  // the last program started, whatever ended it

// In the child, between fork and exec: only calls that are safe after a fork
// in a program with threads. The death signal is asked for first and the
// parent checked after, so that a parent gone in between is not missed.
[[noreturn]] void exec_child(int program_fd, char** argv, char** envp, int handed_fd, int errors_fd, pid_t parent,
                             int report_fd) {
    if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent) _exit(127);
    if (errors_fd >= 0 && dup2(errors_fd, STDERR_FILENO) < 0) _exit(127);
    // The descriptor flag is the child's own copy: the parent's stays close-on-exec.
    if (handed_fd >= 0 && fcntl(handed_fd, F_SETFD, 0) != 0) _exit(127);
    // This program's handlers are not the child's; what the user ignored
    // stays ignored, but Ctrl-C, Ctrl-\ and a full disk are the child's own.
    const sigset_t defaults = detail::child_default_signals();
    struct sigaction current {};
    for (int sig = 1; sig < NSIG; ++sig) {
        if (sig == SIGKILL || sig == SIGSTOP || sigaction(sig, nullptr, &current) != 0) continue;
        if (current.sa_handler == SIG_IGN && sigismember(&defaults, sig) != 1) continue;
        if (current.sa_handler != SIG_DFL) signal(sig, SIG_DFL);
    }
    sigset_t no_mask;
    sigemptyset(&no_mask);
    sigprocmask(SIG_SETMASK, &no_mask, nullptr);
    // The file the walk checked, not whatever its name means by now. A script
    // is read by its interpreter through /dev/fd, so it keeps the descriptor.
    execveat(program_fd, "", argv, envp, AT_EMPTY_PATH);
    if (errno == ENOENT && fcntl(program_fd, F_SETFD, 0) == 0) execveat(program_fd, "", argv, envp, AT_EMPTY_PATH);
    const int error = errno;
    (void)!write(report_fd, &error, sizeof error);
    _exit(127);
}

// Starts the child; its process id, or -1 with last_failure set.
pid_t start_child(const std::string& path, int program_fd, char** argv, char** envp, int handed_fd, int errors_fd) {
    int report[2];  // carries the child's errno when its exec fails; closed by a good exec
    if (pipe2(report, O_CLOEXEC) != 0) {
        last_failure = path + ": " + std::strerror(errno);
        return -1;
    }
    const pid_t parent = getpid();
    // Signals wait until the child is known, so that one that ends this
    // program meanwhile still ends the child.
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    const pid_t pid = fork();
    if (pid == 0) {
        ::close(report[0]);
        exec_child(program_fd, argv, envp, handed_fd, errors_fd, parent, report[1]);
    }
    const int fork_error = errno;
    if (pid > 0) detail::note_running_child(pid);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    ::close(report[1]);
    if (pid < 0) {
        ::close(report[0]);
        last_failure = path + ": " + std::strerror(fork_error);
        return -1;
    }
    int exec_error = 0;
    const ssize_t got = detail::retry_interrupted([&] { return read(report[0], &exec_error, sizeof exec_error); });
    ::close(report[0]);
    if (got != static_cast<ssize_t>(sizeof exec_error)) return pid;
    detail::note_running_child(0);
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {}
    last_failure = path + ": " + std::strerror(exec_error);
    return -1;
}

// The exit status of the child, or -1 when it did not start or a signal ended it.
int spawn_and_wait(const std::string& path, int program_fd, char** argv, char** envp, int handed_fd, int errors_fd) {
    const pid_t pid = start_child(path, program_fd, argv, envp, handed_fd, errors_fd);
    if (pid < 0) return -1;
    last_started = true;
    int wait_status = 0;
    pid_t done = 0;
    while ((done = waitpid(pid, &wait_status, 0)) < 0 && errno == EINTR) {}
    detail::note_running_child(0);
    if (done == pid && WIFEXITED(wait_status)) {
        const int status = WEXITSTATUS(wait_status);
        if (status != 0) last_failure = path + " ended with exit status " + std::to_string(status);
        return status;
    }
    if (done != pid)
        last_failure = path + ": " + std::strerror(errno);
    else if (WIFSIGNALED(wait_status))
        last_failure = path + " was ended by signal " + std::to_string(WTERMSIG(wait_status)) + " (" +
                       strsignal(WTERMSIG(wait_status)) + ")";
    return -1;
}

// The program `name` beside this one, held open (O_PATH) as the walk found
// it: for root, only one that root alone controls, on a way that root alone
// controls. Its path is empty, and last_failure set, when there is none.
struct Program {
    std::string path;
    int fd = -1;
    bool unsafe = false;
};

Program find_program(std::string_view name) {
    Program program;
    const std::string folder = own_folder();
    if (folder.empty()) {
        last_failure = "the folder of this program cannot be found (/proc/self/exe)";
        return program;
    }
    if (name.empty() || name.find('/') != std::string_view::npos) {
        // Appended rather than added: GCC 12 at -O3 warns falsely (-Wrestrict) on "\"" + string.
        last_failure = std::string("\"").append(name).append("\" is no program name");
        return program;
    }
    const std::string path = folder + std::string(name);
    const detail::Place place = detail::walk_host_path(path, detail::Guard::root);
    const auto fail = [&](std::string why, bool unsafe = false) {
        last_failure = path + ": " + why;
        program.unsafe = unsafe;
        return program;
    };
    if (!place.folder) return fail(place.why, place.unsafe);
    const int fd = openat(place.folder->fd, place.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || fstat(fd, &info) != 0) {
        const int error = errno;
        if (fd >= 0) ::close(fd);
        return fail(std::strerror(error));
    }
    // What root runs decides what root does: it must be root's to write alone.
    std::string refusal = S_ISREG(info.st_mode) ? detail::foreign_contents(place.path(), info, fd) : "not a regular file";
    const bool unsafe = S_ISREG(info.st_mode) && !refusal.empty();
    if (refusal.empty() && faccessat(place.folder->fd, place.name.c_str(), X_OK, 0) != 0) refusal = std::strerror(errno);
    if (!refusal.empty()) {
        ::close(fd);
        return fail(refusal, unsafe);
    }
    program.path = path;
    program.fd = fd;
    return program;
}

// This program's environment with the handed file's entry in place of any of
// the same name; built before the fork, as the child may not allocate.
std::vector<char*> child_environment(const HandedFile* handed) {
    std::vector<char*> entries;
    const std::string_view variable = handed ? std::string_view(handed->variable) : std::string_view();
    const std::string_view prefix = variable.substr(0, variable.find('=') + 1);
    for (char** entry = environ; *entry != nullptr; ++entry)
        if (prefix.empty() || !std::string_view(*entry).starts_with(prefix)) entries.push_back(*entry);
    if (handed) entries.push_back(const_cast<char*>(handed->variable.c_str()));
    entries.push_back(nullptr);
    return entries;
}

}  // namespace

int run_program(std::string_view name, const HandedFile* handed) {
    last_failure.clear();
    last_messages.clear();
    last_started = false;
    if (const BenchCalls* bench = devices().bench) {
        // A status of -1 is a child that did not start; below that, one ended by signal -status.
        const int status = bench->run_program(name);
        last_started = status != -1;
        if (status < -1)
            last_failure = std::string(name) + " was ended by signal " + std::to_string(-status) + " (" +
                           strsignal(-status) + ")";
        else if (status != 0)
            last_failure = std::string(name) +
                           (status < 0 ? " did not start" : " ended with exit status " + std::to_string(status));
        return std::max(status, -1);
    }
    const Program program = find_program(name);
    if (program.path.empty()) return -1;
    const std::string& path = program.path;

    // Ctrl-C while the child runs ends the child, and the parent carries on.
    const detail::ChildSignals saved = detail::hand_interrupts_to_child();
    suspend_terminal();
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    std::vector<char*> environment = child_environment(handed);
    // The child's standard error is kept in memory: a file, so that it never blocks the child.
    const int errors = memfd_create("child-errors", MFD_CLOEXEC);
    const int status = spawn_and_wait(path, program.fd, argv, environment.data(), handed ? handed->fd : -1, errors);
    ::close(program.fd);
    if (errors >= 0) {
        last_messages = lines_of(errors);
        ::close(errors);
    }
    resume_terminal();
    detail::take_interrupts_back(saved);
    return status;
}

std::string program_refusal(std::string_view name) {
    if (devices().bench != nullptr || !detail::guards_paths()) return {};
    const std::string saved = last_failure;
    const Program program = find_program(name);
    if (program.fd >= 0) ::close(program.fd);
    std::string why = program.unsafe ? last_failure : std::string();
    last_failure = saved;
    return why;
}

std::string last_run_failure() { return last_failure; }

std::vector<std::string> last_run_messages() { return last_messages; }
bool last_run_started() { return last_started; }

}  // namespace pc
