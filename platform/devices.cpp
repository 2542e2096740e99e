/*
 * Fills the table of real system calls and holds the one Devices object that callers share and may
 * change.
 */
#include "devices.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace pc {

namespace {

// openat is variadic, so its own address would not fit the table's four-argument pointer.
int open_file(int folder, const char* path, int flags, mode_t mode) { return ::openat(folder, path, flags, mode); }
int coarse_clock(timespec* now) { return clock_gettime(CLOCK_REALTIME_COARSE, now); }

}  // namespace

// Filled by position, so the order must follow FileCalls' members.
FileCalls system_file_calls() { return {open_file, ::pread, ::pwrite, ::fsync, ::renameat, ::close, ::fstat, coarse_clock}; }

Devices& devices() {
    // Built on the first call, so static initializers elsewhere can already use it.
    static Devices in_use;
    return in_use;
}

}  // namespace pc
