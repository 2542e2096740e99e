#include "data_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <charconv>
#include <cstring>
#include <string_view>

#include "dos_path.h"
#include "interrupted.h"
#include "run_state.h"

namespace pc {

namespace {

using detail::retry_interrupted;

constexpr std::string_view lock_name = "VORNEX.LCK";
constexpr off_t writer_byte = 0;
constexpr off_t change_byte = 1;
constexpr char handed_variable[] = "VORNEX_LOCK_FD";

struct LockFile {
    int fd = -1;
    int writer_holds = 0;  // takes not yet given back: the table's box editor takes it again
    int change_holds = 0;
    bool handed = false;   // the lock is the parent's, shared: it is never let go here
};

LockFile lock_file;

// Opened once a run: writers need it writable; a reader of a folder it may
// not write makes do with reading.
bool open_lock_file(std::string& why) {
    if (lock_file.fd >= 0) return true;
    const auto host = to_host_path(lock_name);
    if (!host) {
        why = std::string(lock_name) + ": " + unresolved_reason(lock_name);
        return false;
    }
    // Never a link nor anything but a plain file: the lock file is only ours.
    constexpr int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = retry_interrupted([&] { return ::open(host->c_str(), O_RDWR | O_CREAT | flags, 0666); });
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
        fd = retry_interrupted([&] { return ::open(host->c_str(), O_RDONLY | flags); });
    if (fd < 0) {
        why = *host + ": " + std::strerror(errno);
        return false;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        why = *host + ": not a regular file";
        ::close(fd);
        return false;
    }
    lock_file.fd = fd;
    return true;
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

}  // namespace

LockState take_writer_lock(LockHolder& holder, std::string& why) {
    if (lock_file.writer_holds > 0) {
        ++lock_file.writer_holds;
        return LockState::taken;
    }
    if (!open_lock_file(why)) return LockState::failed;
    if (!set_lock(F_WRLCK, writer_byte, false)) {
        if (errno == EAGAIN || errno == EACCES) {
            holder = read_holder();
            return LockState::busy;
        }
        why = std::string(lock_name) + ": " + std::strerror(errno);
        return LockState::failed;
    }
    lock_file.writer_holds = 1;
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

std::optional<HandedFile> writer_lock_for_child() {
    if (lock_file.writer_holds == 0) return std::nullopt;
    return HandedFile{lock_file.fd, std::string(handed_variable) + "=" + std::to_string(lock_file.fd)};
}

bool take_writer_lock_back() {
    if (lock_file.writer_holds == 0) return false;
    // The same open file: taking it again is a no-op unless the child let it go.
    if (!set_lock(F_WRLCK, writer_byte, false)) {
        lock_file.writer_holds = 0;
        return false;
    }
    if (lock_file.change_holds == 0) set_lock(F_UNLCK, change_byte, false);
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
    const auto host = to_host_path(lock_name);
    struct stat handed {}, here {};
    const int mode = fcntl(fd, F_GETFL);
    if (!host || mode < 0 || (mode & O_ACCMODE) != O_RDWR || fstat(fd, &handed) != 0 ||
        lstat(host->c_str(), &here) != 0 || !S_ISREG(handed.st_mode) || handed.st_dev != here.st_dev ||
        handed.st_ino != here.st_ino)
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

ChangeLock::ChangeLock(bool writing) {
    std::string why;
    if (lock_file.change_holds > 0) {
        ++lock_file.change_holds;
        held = true;
        return;
    }
    if (!open_lock_file(why) || !set_lock(writing ? F_WRLCK : F_RDLCK, change_byte, true)) return;
    lock_file.change_holds = 1;
    held = true;
}

ChangeLock::~ChangeLock() {
    if (!held || --lock_file.change_holds > 0) return;
    set_lock(F_UNLCK, change_byte, false);
}

void forget_lock_file() {
    if (lock_file.fd >= 0) ::close(lock_file.fd);
    lock_file = LockFile{};
}

}  // namespace pc
