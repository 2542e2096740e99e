#include "replacement.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "devices.h"
#include "interrupted.h"
#include "run_state.h"

namespace pc::detail {

namespace {

// A new file is named ".vornex-new-<pid>-<n>-<name>", so that a later run can
// tell the ones an interrupted run left behind from those still being written.
constexpr std::string_view temp_prefix = ".vornex-new-";
constexpr std::size_t kept_name = 100;  // of the target's name, to stay within NAME_MAX

// The names a handled signal removes, in storage that a handler may read:
// each a name in a folder held open for as long as the slot is used.
struct TempSlot {
    std::atomic<bool> used{false};
    int folder = -1;
    char name[NAME_MAX + 1];
};
static_assert(std::atomic<bool>::is_always_lock_free);
TempSlot temp_slots[8];

int claim_slot(int folder, const std::string& name) {
    if (name.size() > NAME_MAX) return -1;
    for (int i = 0; i < static_cast<int>(std::size(temp_slots)); ++i) {
        TempSlot& slot = temp_slots[i];
        if (slot.used.load()) continue;
        std::memcpy(slot.name, name.c_str(), name.size() + 1);
        slot.folder = folder;
        slot.used.store(true);
        return i;
    }
    return -1;
}

void release_slot(int& slot) {
    if (slot >= 0) temp_slots[slot].used.store(false);
    slot = -1;
}

bool being_written(const OpenFolder& folder, const char* name) {
    for (const TempSlot& slot : temp_slots) {
        struct stat held {};
        if (slot.used.load() && std::strcmp(name, slot.name) == 0 && fstat(slot.folder, &held) == 0 &&
            held.st_dev == folder.info.st_dev && held.st_ino == folder.info.st_ino)
            return true;
    }
    return false;
}

std::string temp_name(const std::string& target_name) {
    static unsigned serial = 0;
    return std::string(temp_prefix) + std::to_string(getpid()) + "-" + std::to_string(++serial) + "-" +
           target_name.substr(0, kept_name);
}

// The process that made a new file of this name, or 0 for any other name.
pid_t writer_of(std::string_view name) {
    if (!name.starts_with(temp_prefix)) return 0;
    name.remove_prefix(temp_prefix.size());
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
    if (error != std::errc{} || end == name.data() + name.size() || *end != '-') return 0;
    return pid;
}

// A writer holds a lock on its new file for as long as it lives: the kernel
// drops it when the writer ends, in whatever PID namespace or host it runs.
bool lock_file(int fd, short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

bool held_by_another() { return errno == EAGAIN || errno == EACCES; }

// Whether no process holds the new file at `path`. One that cannot even be
// opened is left, since its writer cannot be told; where the file system has
// no locks, the process id is all there is to go by.
bool unheld(const OpenFolder& folder, const char* name) {
    const int fd =
        retry_interrupted([&] { return openat(folder.fd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); });
    if (fd < 0) return false;
    const bool free = lock_file(fd, F_RDLCK) || !held_by_another();
    close(fd);
    return free;
}

void remove_stale_files(const OpenFolder& folder) {
    const int fd = retry_interrupted([&] { return openat(folder.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    DIR* entries = fd < 0 ? nullptr : fdopendir(fd);
    if (entries == nullptr) {
        if (fd >= 0) close(fd);
        return;
    }
    while (const dirent* entry = readdir(entries)) {
        const pid_t pid = writer_of(entry->d_name);
        if (pid <= 0) continue;
        // The process id says nothing of a writer in another namespace or on another host sharing the folder.
        const bool ended = pid == getpid() ? !being_written(folder, entry->d_name) : kill(pid, 0) != 0 && errno == ESRCH;
        if (ended && unheld(folder, entry->d_name)) unlinkat(folder.fd, entry->d_name, 0);
    }
    closedir(entries);
}

// A new file made by name is locked before it is used. A cleaner that holds
// it, or removed it before the lock was taken, sends the writer on to another name.
bool kept_as_named(int fd, const OpenFolder& folder, const std::string& name) {
    if (!lock_file(fd, F_WRLCK)) return !held_by_another();
    struct stat named {};
    struct stat opened {};
    return fstat(fd, &opened) == 0 && fstatat(folder.fd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

void keep_owner_and_mode(int fd, const struct stat& old) {
    // The owner and group as far as this process may give them; the mode after
    // that, since a change of owner clears the set-id bits.
    if (fchown(fd, old.st_uid, old.st_gid) != 0 && fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
        // Another owner is for root to give; the file is then the writer's own.
    }
    if (fchmod(fd, old.st_mode & 07777) != 0) {
        // The new file keeps 0666 less the umask.
    }
}

// An O_TMPFILE file gets its name only once it is complete and synced.
bool name_unnamed(Replacement& r, int fd) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const int folder = r.place.folder->fd;
    for (int attempt = 0; attempt < 8; ++attempt) {
        r.temp_name = temp_name(r.place.name);
        r.slot = claim_slot(folder, r.temp_name);
        if (linkat(AT_FDCWD, self.c_str(), folder, r.temp_name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
        const int error = errno;
        release_slot(r.slot);
        r.temp_name.clear();
        errno = error;
        if (error != EEXIST) return false;
    }
    return false;
}

// A rename lasts through a power cut only once its folder is synced.
void sync_folder(const OpenFolder& folder) {
    const int fd = retry_interrupted([&] { return devices().files.open(folder.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0); });
    if (fd < 0) return;
    if (devices().files.fsync(fd) != 0) {
        // The file itself is synced; the folder is the best that can be done.
    }
    devices().files.close(fd);
}

// Creates the new file beside `r.target`; for an existing target `old`, with
// its owner, group and mode. Stale new files of interrupted runs in that
// folder are removed first.
int create_replacement(Replacement& r, const struct stat* old, std::string& why) {
    const OpenFolder& folder = *r.place.folder;
    remove_stale_files(folder);
    int fd = -1;
    if (access("/proc/self/fd", X_OK) == 0) {
        fd = retry_interrupted([&] { return devices().files.open(folder.fd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666); });
        // Locked before it gets a name, so that no cleaner finds it free.
        if (fd >= 0) lock_file(fd, F_WRLCK);
        r.unnamed = fd >= 0;
    }
    for (int attempt = 0; fd < 0; ++attempt) {
        r.temp_name = temp_name(r.place.name);
        r.slot = claim_slot(folder.fd, r.temp_name);
        fd = retry_interrupted([&] {
            return devices().files.open(folder.fd, r.temp_name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                        0666);
        });
        const bool lost = fd >= 0 && !kept_as_named(fd, folder, r.temp_name);
        if (lost) {
            devices().files.close(fd);
            fd = -1;
            errno = EBUSY;
        }
        if (fd < 0 && (!lost || attempt == 7)) {
            // The old file may well be writable: the new one is made beside it, so the folder is what failed.
            why = "the folder " + folder.path + " could not be written to: " + std::strerror(errno);
            release_slot(r.slot);
            r.temp_name.clear();
            return -1;
        }
        if (lost) {
            release_slot(r.slot);
            r.temp_name.clear();
        }
    }
    if (old != nullptr) keep_owner_and_mode(fd, *old);
    return fd;
}

}  // namespace

int start_replacement(Replacement& r, const Place& entry, Guard guard, const ReplaceCheck& check, std::string& why,
                      bool& unsafe) {
    // The file the name's links lead to, each checked for root on the way;
    // no link put there since is followed, as every step is made in the folder held.
    r.place = settle(entry.folder, entry.name, guard);
    if (!r.place.folder) {
        why = r.place.unsafe ? r.place.why : std::strerror(r.place.error != 0 ? r.place.error : ENOENT);
        unsafe = r.place.unsafe;
        return -1;
    }
    r.target = r.place.path();
    struct stat old {};
    const bool exists = fstatat(r.place.folder->fd, r.place.name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (why = check(exists ? &old : nullptr, r); !why.empty()) return -1;
    return create_replacement(r, exists ? &old : nullptr, why);
}

bool commit_replacement(Replacement& r, int& fd, std::string& why) {
    const auto failed = [&] {
        why = std::strerror(errno);
        return false;
    };
    if (retry_interrupted([&] { return devices().files.fsync(fd); }) != 0) return failed();
    if (r.unnamed && !name_unnamed(r, fd)) return failed();
    // The close reports what a network share could not write; a second handle
    // keeps the lock on the new file until it is renamed.
    const int holder = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    const auto release = [&] {
        if (holder >= 0) close(holder);
    };
    const int closed = devices().files.close(fd);
    fd = -1;
    const int folder = r.place.folder->fd;
    if (closed != 0 || devices().files.rename(folder, r.temp_name.c_str(), folder, r.place.name.c_str()) != 0) {
        const int error = errno;
        release();
        errno = error;
        return failed();
    }
    release();
    release_slot(r.slot);
    r.temp_name.clear();
    sync_folder(*r.place.folder);
    return true;
}

void drop_replacement(Replacement& r, int& fd) {
    if (fd >= 0) devices().files.close(fd);
    fd = -1;
    if (!r.temp_name.empty() && r.place.folder) unlinkat(r.place.folder->fd, r.temp_name.c_str(), 0);
    r.temp_name.clear();
    release_slot(r.slot);
}

void remove_temporary_files() {
    const int saved = errno;
    for (TempSlot& slot : temp_slots)
        if (slot.used.exchange(false)) unlinkat(slot.folder, slot.name, 0);
    errno = saved;
}

}  // namespace pc::detail
