#include "data_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <cstdlib>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "dos_place.h"
#include "interrupted.h"
#include "run_state.h"

namespace pc {

namespace {

using detail::retry_interrupted;

constexpr std::string_view lock_name = "VORNEX.LCK";
constexpr off_t writer_byte = 0;
constexpr off_t change_byte = 1;
// A reader also locks the byte at this plus its process id: the kernel names
// no holder of an open file's lock, and a writer kept waiting names the reader.
constexpr off_t reader_marks = off_t{1} << 32;
constexpr auto retry_interval = std::chrono::milliseconds(10);
constexpr char handed_variable[] = "VORNEX_LOCK_FD";

struct LockFile {
    int fd = -1;
    int writer_holds = 0;  // takes not yet given back: the table's box editor takes it again
    int change_holds = 0;
    bool reading = false;  // the change lock held is a reader's, with its mark
    bool handed = false;   // the lock is the parent's, shared: it is never let go here
    std::string host_path;
    detail::Place place;   // its folder, held open, and its name there
    int write_error = 0;   // why it is open only for reading; 0 when it is writable
    bool made_here = false;  // this run made the file it has open
    bool writer_lost = false;  // the file was removed under the writer's lock, and another has the new one
};

LockFile lock_file;

// A new lock file in a folder that a group shares is the group's to lock as
// well; it is never anyone's else to write.
void share_new_lock_file(int fd, const detail::OpenFolder& holder) {
    struct stat folder {}, created {};
    if (fstat(holder.fd, &folder) != 0 || fstat(fd, &created) != 0) return;
    mode_t mode = created.st_mode & 0777 & ~S_IWOTH;
    if (folder.st_mode & S_IWGRP) mode |= S_IRGRP | S_IWGRP;
    if (mode != (created.st_mode & 0777)) (void)fchmod(fd, mode);
}

// Opened once a run: writers need it writable; a reader of a folder it may
// not write makes do with reading.
bool open_lock_file(std::string& why) {
    if (lock_file.fd >= 0) return true;
    lock_file.made_here = false;
    const detail::Located found = detail::locate_dos_name(lock_name);
    const auto& place = found.place;
    const std::string* host = &found.host;
    if (!place.folder) {
        why = std::string(lock_name) + ": " + place.why;
        return false;
    }
    if (const std::string refusal = detail::foreign_holder(place, detail::Guard::root); !refusal.empty()) {
        why = *host + ": " + refusal;
        return false;
    }
    // Never a link nor anything but a plain file: the lock file is only ours.
    constexpr int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    const auto open_with = [&](int mode) {
        return retry_interrupted([&] { return ::openat(place.folder->fd, place.name.c_str(), mode | flags, 0666); });
    };
    int fd = open_with(O_RDWR);
    // Created only where there is none, so that only the creator sets its mode.
    for (int tries = 0; fd < 0 && errno == ENOENT && tries < 2; ++tries) {
        fd = open_with(O_RDWR | O_CREAT | O_EXCL);
        lock_file.made_here = fd >= 0;
        if (fd >= 0)
            share_new_lock_file(fd, *place.folder);
        else if (errno == EEXIST)
            fd = open_with(O_RDWR);
    }
    int write_error = 0;
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        write_error = errno;
        fd = open_with(O_RDONLY);
    }
    if (fd < 0) {
        // Where it could not be made, that is the reason, not that it is not there.
        const int error = write_error != 0 ? write_error : errno;
        why = *host + ": " + (error == ELOOP ? "is a symbolic link; the lock file must be a plain file" : std::strerror(error));
        return false;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        why = *host + ": not a regular file";
        ::close(fd);
        return false;
    }
    lock_file.fd = fd;
    lock_file.host_path = *host;
    lock_file.place = place;
    lock_file.write_error = write_error;
    return true;
}

// "…/VORNEX.LCK: Permission denied (it belongs to root and has mode 644); …":
// a lock file this user may only read, and what it needs.
std::string unwritable_lock_file() {
    std::string line = lock_file.host_path + ": " + std::strerror(lock_file.write_error);
    struct stat info {};
    if (lock_file.write_error == EROFS || fstat(lock_file.fd, &info) != 0) return line;
    const passwd* owner = getpwuid(info.st_uid);
    char mode[8];
    std::snprintf(mode, sizeof mode, "%03o", static_cast<unsigned>(info.st_mode & 0777));
    return line + " (it belongs to " + (owner ? std::string(owner->pw_name) : "user " + std::to_string(info.st_uid)) +
           " and has mode " + mode + "); every user who writes VORNEX.DAT or VORNEX.CFG here must be able to write it";
}

// One byte's lock of the open file description; false with errno set.
bool set_lock(short type, off_t byte, bool wait) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = byte;
    range.l_len = 1;
    return retry_interrupted([&] { return fcntl(lock_file.fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &range); }) == 0;
}

// "vornex-setup 1234" as the holder wrote it; nothing when it is not that.
LockHolder read_holder() {
    char buffer[128];
    const ssize_t got = retry_interrupted([&] { return pread(lock_file.fd, buffer, sizeof buffer, 0); });
    LockHolder holder;
    if (got <= 0) return holder;
    std::string_view text(buffer, static_cast<std::size_t>(got));
    text = text.substr(0, text.find('\n'));
    const auto blank = text.rfind(' ');
    if (blank == std::string_view::npos || blank == 0) return holder;
    long pid = 0;
    const auto digits = text.substr(blank + 1);
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
    if (error != std::errc{} || end != digits.data() + digits.size() || pid <= 0) return holder;
    // A name left by a holder that was killed, read before the next holder wrote its own, names no one.
    if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return holder;
    holder.program = std::string(text.substr(0, blank));
    holder.pid = pid;
    return holder;
}

void write_holder() {
    const std::string line = detail::run_state().program + " " + std::to_string(getpid()) + "\n";
    // Only a help for the message of the one that finds it busy: a failure here locks all the same.
    if (retry_interrupted([&] { return ftruncate(lock_file.fd, 0); }) == 0)
        (void)!retry_interrupted([&] { return pwrite(lock_file.fd, line.data(), line.size(), 0); });
}

// Whether the open file is still the one named VORNEX.LCK: a lock on a file
// removed meanwhile is one that no program starting now meets.
bool still_named() {
    struct stat open_one {}, named {};
    const detail::Place& place = lock_file.place;
    return fstat(lock_file.fd, &open_one) == 0 && open_one.st_nlink > 0 && place.folder &&
           fstatat(place.folder->fd, place.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           named.st_dev == open_one.st_dev && named.st_ino == open_one.st_ino;
}

// Closes a lock file no longer named, and with it every lock held through it.
void close_unnamed() {
    ::close(lock_file.fd);
    lock_file.fd = -1;
}

// A holder whose VORNEX.LCK was removed takes its lock again on the file now
// named. False, with the reason, when another program has that one, or made
// it meanwhile and so may have written the files.
bool keep_writer_lock(std::string& why) {
    if (lock_file.handed || (!lock_file.writer_lost && still_named())) return true;
    if (!still_named()) close_unnamed();
    if (!open_lock_file(why)) return false;
    if (lock_file.write_error != 0) {
        why = unwritable_lock_file();
        return false;
    }
    if (!set_lock(F_WRLCK, writer_byte, false)) {
        lock_file.writer_lost = true;
        why = busy_line(read_holder());
        return false;
    }
    lock_file.writer_lost = false;
    write_holder();
    if (lock_file.made_here) return true;
    lock_file.made_here = true;  // said once: the writes after this one are under the lock again
    why = "VORNEX.LCK was removed and made again by another program meanwhile; the files may have changed";
    return false;
}

}  // namespace

LockState take_writer_lock(LockHolder& holder, std::string& why) {
    if (lock_file.writer_holds > 0) {
        if (!keep_writer_lock(why)) return LockState::failed;
        ++lock_file.writer_holds;
        return LockState::taken;
    }
    for (int tries = 0;; ++tries) {
        // A file removed since the last use is closed: its lock would keep no one out.
        if (lock_file.fd >= 0 && lock_file.change_holds == 0 && !still_named()) close_unnamed();
        if (!open_lock_file(why)) return LockState::failed;
        if (lock_file.write_error != 0) {
            why = unwritable_lock_file();
            return LockState::failed;
        }
        if (!set_lock(F_WRLCK, writer_byte, false)) {
            if (errno == EAGAIN || errno == EACCES) {
                holder = read_holder();
                return LockState::busy;
            }
            why = std::string(lock_name) + ": " + std::strerror(errno);
            return LockState::failed;
        }
        // Removed between its opening and its lock: the lock is taken again on the new one.
        if (still_named()) break;
        set_lock(F_UNLCK, writer_byte, false);
        if (tries == 2) {
            why = lock_file.host_path + ": removed each time it was locked";
            return LockState::failed;
        }
    }
    lock_file.writer_holds = 1;
    lock_file.writer_lost = false;
    write_holder();
    return LockState::taken;
}

void release_writer_lock() {
    if (lock_file.writer_holds == 0 || --lock_file.writer_holds > 0 || lock_file.handed) return;
    // The name goes first, while the lock still keeps the next holder from writing its own.
    (void)!retry_interrupted([&] { return ftruncate(lock_file.fd, 0); });
    set_lock(F_UNLCK, writer_byte, false);
}

bool writer_lock_held() { return lock_file.writer_holds > 0; }

bool writer_lock_kept(std::string& why) { return lock_file.writer_holds == 0 || keep_writer_lock(why); }

std::optional<HandedFile> writer_lock_for_child() {
    if (lock_file.writer_holds == 0) return std::nullopt;
    return HandedFile{lock_file.fd, std::string(handed_variable) + "=" + std::to_string(lock_file.fd)};
}

bool take_writer_lock_back() {
    if (lock_file.writer_holds == 0) return false;
    // The same open file: taking it again is a no-op unless the child let it go.
    const bool kept = set_lock(F_WRLCK, writer_byte, false);
    if (kept && lock_file.change_holds == 0) set_lock(F_UNLCK, change_byte, false);
    // VORNEX.LCK removed while the child ran: the lock is on the file named so now, or lost.
    std::string why;
    if (!kept || !keep_writer_lock(why)) {
        lock_file.writer_holds = 0;
        return false;
    }
    write_holder();
    return true;
}

bool adopt_handed_writer_lock() {
    const char* named = std::getenv(handed_variable);
    if (named == nullptr) return false;
    const std::string text = named;
    unsetenv(handed_variable);
    int fd = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), fd);
    if (error != std::errc{} || end != text.data() + text.size() || fd < 0 || lock_file.fd >= 0) return false;
    // Only VORNEX.LCK of this folder, open for writing: any other descriptor is not ours to lock.
    const detail::Located found = detail::locate_dos_name(lock_name);
    const auto& place = found.place;
    struct stat handed {}, here {};
    const int mode = fcntl(fd, F_GETFL);
    if (!place.folder || mode < 0 || (mode & O_ACCMODE) != O_RDWR || fstat(fd, &handed) != 0 ||
        fstatat(place.folder->fd, place.name.c_str(), &here, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(handed.st_mode) ||
        handed.st_dev != here.st_dev || handed.st_ino != here.st_ino)
        return false;
    // A record lock asked of the kernel meets any open file's lock, ours too;
    // the lock then taken through this one succeeds only if it is already ours.
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = writer_byte;
    probe.l_len = 1;
    if (fcntl(fd, F_GETLK, &probe) != 0 || probe.l_type == F_UNLCK) return false;
    lock_file.fd = fd;
    if (!set_lock(F_WRLCK, writer_byte, false)) {
        lock_file.fd = -1;
        return false;
    }
    (void)fcntl(fd, F_SETFD, FD_CLOEXEC);
    lock_file.host_path = found.host;
    lock_file.place = place;
    lock_file.writer_holds = 1;
    lock_file.handed = true;
    write_holder();
    return true;
}

std::string busy_line(const LockHolder& holder) {
    constexpr std::string_view files = "VORNEX.DAT and VORNEX.CFG are being ";
    if (holder.program.empty()) return std::string(files) + "edited by another program";
    const char* what = holder.program == "vornex-setup" ? "edited" : "written";
    return std::string(files) + what + " by " + holder.program + ", process " + std::to_string(holder.pid);
}

namespace {

// A reader's process id from its mark; 0 when no reader is marked.
long reading_pid() {
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_start = reader_marks;
    range.l_len = 0;
    if (fcntl(lock_file.fd, F_OFD_GETLK, &range) != 0 || range.l_type == F_UNLCK) return 0;
    return static_cast<long>(range.l_start - reader_marks);
}

// The change byte locked as `type`, waiting at most `patience`; false with
// errno EAGAIN or EACCES when another held it all that time.
bool take_change(short type, std::chrono::milliseconds patience) {
    if (patience == std::chrono::milliseconds::max()) return set_lock(type, change_byte, true);
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        if (set_lock(type, change_byte, false)) return true;
        if ((errno != EAGAIN && errno != EACCES) || std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(retry_interval);
    }
}

bool kept_out() { return errno == EAGAIN || errno == EACCES; }

}  // namespace

std::string reading_line(long pid) {
    const std::string line = "VORNEX.DAT and VORNEX.CFG are being read by vornex";
    return pid > 0 ? line + ", process " + std::to_string(pid) : line;
}

ChangeLock::ChangeLock(bool writing, std::chrono::milliseconds patience) {
    if (lock_file.change_holds > 0) {
        ++lock_file.change_holds;
        held = true;
        return;
    }
    std::string unopened;
    if (lock_file.writer_holds > 0 && writing && !keep_writer_lock(why)) {
        refused = true;
        return;
    }
    if (lock_file.fd >= 0 && lock_file.writer_holds == 0 && !still_named()) close_unnamed();
    if (!open_lock_file(unopened)) return;
    if (writing) {
        if (!take_change(F_WRLCK, patience)) {
            refused = by_reader = true;
            why = reading_line(reading_pid());
            return;
        }
    } else {
        const off_t mark = reader_marks + getpid();
        for (int tries = 0;; ++tries) {
            set_lock(F_RDLCK, mark, false);
            if (!take_change(F_RDLCK, patience)) {
                // Only a writer's lock keeps a reader out: its holder is named in the file.
                refused = kept_out();
                if (refused) why = busy_line(read_holder());
                set_lock(F_UNLCK, mark, false);
                return;
            }
            // Removed while this one waited: a writer now locks the file named so.
            if (tries == 2 || lock_file.writer_holds > 0 || still_named()) break;
            close_unnamed();
            if (!open_lock_file(unopened)) return;
        }
        lock_file.reading = true;
    }
    lock_file.change_holds = 1;
    held = true;
}

ChangeLock::~ChangeLock() {
    if (!held || --lock_file.change_holds > 0) return;
    set_lock(F_UNLCK, change_byte, false);
    if (lock_file.reading) set_lock(F_UNLCK, reader_marks + getpid(), false);
    lock_file.reading = false;
}

void forget_lock_file() {
    if (lock_file.fd >= 0) ::close(lock_file.fd);
    lock_file = LockFile{};
}

}  // namespace pc
