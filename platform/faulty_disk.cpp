/*
 * Puts its own functions in the file-call table of devices(), each of which counts its call, fails
 * it if it is the chosen one and otherwise passes it to the system, then tells the watcher. start
 * installs them with counts at zero and stop puts the system's calls back. Everything shares the
 * one `disk`, which has no lock.
 */
#include "faulty_disk.h"

#include <fcntl.h>

#include <cerrno>

#include "devices.h"

namespace pc::faulty_disk {

namespace {

struct Disk {
    Call failing = Call::open;
    int nth = 0;
    std::array<int, every_call.size()> made{};
    bool fault_made = false;
    bool refuse_unnamed = false;
    std::function<void(Call)> seen;
};

Disk disk;
// Taken from the system rather than from devices(), so a second start does not wrap these
// functions around themselves.
const FileCalls system_calls = system_file_calls();

// Tells the watcher of a call once it is made.
template <typename Result>
Result made(Call call, Result result) {
    // The watcher may make calls that change errno, while the file layer must see the one
    // belonging to this result.
    const int error = errno;
    if (disk.seen) disk.seen(call);
    errno = error;
    return result;
}

// Counts the call; true when it is the one to fail, with errno set.
bool fails(Call call) {
    const int made = ++disk.made[static_cast<std::size_t>(call)];
    // Counts start at 1, so an `nth` of 0 never matches. With read and 3, the third read fails and
    // the fourth goes through again.
    if (call != disk.failing || made != disk.nth) return false;
    disk.fault_made = true;
    errno = EIO;
    return true;
}

int open_file(int folder, const char* path, int flags, mode_t mode) {
    // O_TMPFILE contains the O_DIRECTORY bit on Linux, so all its bits are compared. A refusal
    // returns before the count and the watcher.
    if (disk.refuse_unnamed && (flags & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return made(Call::open, fails(Call::open) ? -1 : system_calls.open(folder, path, flags, mode));
}
ssize_t read_at(int fd, void* buffer, size_t n, off_t offset) {
    return made(Call::read, fails(Call::read) ? -1 : system_calls.pread(fd, buffer, n, offset));
}
ssize_t write_at(int fd, const void* buffer, size_t n, off_t offset) {
    return made(Call::write, fails(Call::write) ? -1 : system_calls.pwrite(fd, buffer, n, offset));
}
int sync_file(int fd) { return made(Call::fsync, fails(Call::fsync) ? -1 : system_calls.fsync(fd)); }
int rename_file(int from_folder, const char* from, int to_folder, const char* to) {
    return made(Call::rename, fails(Call::rename) ? -1 : system_calls.rename(from_folder, from, to_folder, to));
}
// A close that fails has still released the descriptor, as on Linux.
int close_file(int fd) {
    const int closed = system_calls.close(fd);
    return made(Call::close, fails(Call::close) ? -1 : closed);
}

}  // namespace

std::string_view name_of(Call call) {
    // Indexed by the enum's value, so the order must follow Call.
    constexpr std::array<std::string_view, every_call.size()> names = {"open", "read", "write", "fsync", "rename",
                                                                       "close"};
    return names[static_cast<std::size_t>(call)];
}

void start(Call failing, int nth) {
    Disk fresh;
    fresh.failing = failing;
    fresh.nth = nth;
    // The refusal and the watcher outlive a restart, so they may be set before start.
    fresh.refuse_unnamed = disk.refuse_unnamed;
    fresh.seen = std::move(disk.seen);
    disk = std::move(fresh);
    devices().files = {open_file,  read_at,    write_at,
                       sync_file,  rename_file, close_file,
                       system_calls.folder_stat, system_calls.coarse_clock};
}

int calls(Call call) { return disk.made[static_cast<std::size_t>(call)]; }

bool fault_made() { return disk.fault_made; }

void watch(std::function<void(Call)> seen) { disk.seen = std::move(seen); }

void refuse_unnamed_files(bool refuse) { disk.refuse_unnamed = refuse; }

void stop() {
    devices().files = system_calls;
    // Drops the watcher and the refusal too, unlike start.
    disk = Disk{};
}

}  // namespace pc::faulty_disk
