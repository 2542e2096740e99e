#pragma once
// The devices through which the platform reaches the machine. A real run uses
// the system's own; a test puts others in their place (a disk that fails).
#include <sys/types.h>

namespace pc {

// The system calls of the file layer, for its files and their folders. Each
// has the system call's meaning: -1 with errno set on failure.
struct FileCalls {
    int (*open)(const char* path, int flags, mode_t mode);
    ssize_t (*pread)(int fd, void* buffer, size_t n, off_t offset);
    ssize_t (*pwrite)(int fd, const void* buffer, size_t n, off_t offset);
    int (*fsync)(int fd);
    int (*rename)(const char* from, const char* to);
    int (*close)(int fd);
};

// The system's own calls.
FileCalls system_file_calls();

struct Devices {
    FileCalls files = system_file_calls();
};

// The devices in use for the whole program.
Devices& devices();

}  // namespace pc
