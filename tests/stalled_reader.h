#pragma once
// Other programs' holds of the lock: a reader of the current folder that
// holds its read lock until it goes, as a vornex stopped in the middle of its
// run does, and a writer's lock taken through an open file of its own.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "data_lock.h"

namespace vx::test {

// A lock of byte 0 through its own open file, as another program would hold it.
inline bool lock_writer_byte(int fd) {
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_len = 1;
    return fcntl(fd, F_OFD_SETLK, &range) == 0;
}

// VORNEX.LCK of the current folder removed and made again by another program
// that holds its writer's lock, named `program` with this process's id: the
// descriptor that holds it, or -1.
inline int lock_file_made_again(const std::string& program) {
    unlink("VORNEX.LCK");
    const int fd = open("VORNEX.LCK", O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    const std::string name = program + " " + std::to_string(getpid()) + "\n";
    if (fd >= 0 && lock_writer_byte(fd) && write(fd, name.data(), name.size()) == static_cast<ssize_t>(name.size()))
        return fd;
    if (fd >= 0) close(fd);
    return -1;
}

class StalledReader {
public:
    StalledReader() {
        int ready[2], hold[2];
        if (pipe2(ready, O_CLOEXEC) != 0 || pipe2(hold, O_CLOEXEC) != 0) return;
        pid = fork();
        if (pid == 0) {
            close(ready[0]);
            close(hold[1]);
            pc::forget_lock_file();  // its own open file, as another process has
            const pc::ChangeLock reading(false);
            char byte = reading.held ? 'y' : 'n';
            (void)!write(ready[1], &byte, 1);
            (void)!read(hold[0], &byte, 1);
            _exit(0);
        }
        close(ready[1]);
        close(hold[0]);
        char byte = 0;
        held = read(ready[0], &byte, 1) == 1 && byte == 'y';
        close(ready[0]);
        release = hold[1];
    }
    ~StalledReader() { end(); }
    void end() {
        if (pid <= 0) return;
        close(release);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
    StalledReader(const StalledReader&) = delete;
    StalledReader& operator=(const StalledReader&) = delete;

    pid_t pid = -1;
    bool held = false;

private:
    int release = -1;
};

}  // namespace vx::test
