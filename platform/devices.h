#pragma once
// The devices through which the platform reaches the machine. A real run uses
// the system's own; a test puts others in their place (a disk that fails, the
// test bench).
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

#include <optional>
#include <string>
#include <string_view>

namespace pc {

struct DateTime;
struct MouseEvent;

// The system calls of the file layer, for its files and their folders. Each
// has the system call's meaning: -1 with errno set on failure. Names are
// taken in the folder open at `folder`, as openat and renameat take them.
struct FileCalls {
    int (*open)(int folder, const char* path, int flags, mode_t mode);
    ssize_t (*pread)(int fd, void* buffer, size_t n, off_t offset);
    ssize_t (*pwrite)(int fd, const void* buffer, size_t n, off_t offset);
    int (*fsync)(int fd);
    int (*rename)(int from_folder, const char* from, int to_folder, const char* to);
    int (*close)(int fd);
    // What the folder listings go by: a folder's times, and the clock they
    // are compared with (CLOCK_REALTIME_COARSE), so that a test can set both.
    int (*folder_stat)(int fd, struct stat* info);
    int (*coarse_clock)(timespec* now);
};

// The system's own calls.
FileCalls system_file_calls();

// What a headless test run puts in place of the keyboard, the clock, the
// speaker, child programs and the standard streams.
struct BenchCalls {
    // The next key byte and the mouse event that came with it; throws when there is none.
    int (*read_key)(std::optional<MouseEvent>& mouse);
    bool (*key_ready)();  // true; throws when the script has no key left
    bool (*clock)(DateTime& now);               // false when the test set no time
    void (*tone)(int hz, int ms);
    int (*run_program)(std::string_view name);  // the exit status the child is to give
    void (*standard_output)(std::string_view text);
    void (*standard_error)(std::string line);   // a line noted for standard error
};

struct Devices {
    FileCalls files = system_file_calls();
    const BenchCalls* bench = nullptr;  // none in a real run
};

// The devices in use for the whole program.
Devices& devices();

}  // namespace pc
