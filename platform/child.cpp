#include "child.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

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

}  // namespace

int run_program(std::string_view name) {
    auto& state = detail::run_state();
    if (state.bench != nullptr) {
        state.bench->children.emplace_back(name);
        return state.bench->child_status;
    }
    const std::string folder = own_folder();
    if (folder.empty() || name.empty() || name.find('/') != std::string_view::npos) return -1;
    const std::string path = folder + std::string(name);
    if (access(path.c_str(), X_OK) != 0) return -1;

    if (state.terminal) terminal::suspend();
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    pid_t pid = 0;
    int status = -1;
    if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ) == 0) {
        int wait_status = 0;
        pid_t done = 0;
        while ((done = waitpid(pid, &wait_status, 0)) < 0 && errno == EINTR) {}
        if (done == pid && WIFEXITED(wait_status)) status = WEXITSTATUS(wait_status);
    }
    if (state.terminal) terminal::resume();
    return status;
}

}  // namespace pc
