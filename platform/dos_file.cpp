#include "dos_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "devices.h"
#include "dos_place.h"
#include "folder_index.h"
#include "interrupted.h"
#include "replacement.h"

namespace pc {

namespace {

using detail::retry_interrupted;

constexpr std::size_t block = 1 << 16;        // read ahead
constexpr std::size_t skip_block = 1 << 12;   // read ahead after a skip
constexpr std::size_t write_block = 1 << 20;  // written out at once
constexpr char ctrl_z = 0x1A;

// Bytes read ahead, from file offset `start`. The room is never cleared
// first: each read fills the bytes it keeps, and only those count.
struct ReadAhead {
    std::unique_ptr<char[]> room;
    std::size_t room_size = 0;
    std::size_t size = 0;
    std::uint64_t start = 0;

    char* data() { return room.get(); }
    // Room for `n` bytes, holding none yet.
    void make_room(std::size_t n) {
        if (n > room_size) {
            room = std::make_unique_for_overwrite<char[]>(n);
            room_size = n;
        }
        size = 0;
    }
};

// What the program holds of one open descriptor beyond the kernel's view.
struct OpenFile {
    int fd = -1;
    dev_t dev = 0;
    ino_t ino = 0;
    std::string path;  // the host path it was opened by
    detail::Folder folder;  // the folder that holds it
    bool writable = false;
    bool replacing = false;
    detail::Replacement replacement;
    ReadAhead in;
    std::uint64_t opened_size = 0;  // the file's size when opened, which bounds the read-ahead
    std::string out;  // bytes to write, from file offset out_start
    std::uint64_t out_start = 0;
    std::vector<std::size_t> out_writes;  // where in `out` each write begins: a record is written whole or not at all
    bool failed = false;  // a write went wrong; close reports it
    std::string why;
};

std::vector<std::unique_ptr<OpenFile>>& open_files() {
    // Never destroyed: an exit path may still close files.
    static auto* files = new std::vector<std::unique_ptr<OpenFile>>;
    return *files;
}

OpenFile* entry_of(const DosFile& file) {
    if (file.fd < 0) return nullptr;
    for (const auto& entry : open_files())
        if (entry->fd == file.fd) return entry.get();
    return nullptr;
}

void forget(const OpenFile* gone) {
    std::erase_if(open_files(), [&](const auto& entry) { return entry.get() == gone; });
}

bool same_file(const OpenFile& a, const OpenFile& b) { return a.dev == b.dev && a.ino == b.ino; }

// An open file that is `info` (when it exists), or that lies at `host_path` or
// at `target` (the same with its links followed), or that is to replace it.
const OpenFile* open_as(const struct stat* info, const std::string& host_path, const std::string& target) {
    for (const auto& entry : open_files()) {
        const bool same_inode = info != nullptr && entry->dev == info->st_dev && entry->ino == info->st_ino;
        const bool same_path = entry->path == host_path || entry->path == target ||
                               (entry->replacing && entry->replacement.target == target);
        if (same_inode || same_path) return entry.get();
    }
    return nullptr;
}

std::string refusal(const OpenFile& other) {
    return "is the same file as " + other.path + ", which this program has open";
}

// A file open under another name (a link) where one of the two may write:
// what the one writes would end up in what the other reads.
OpenFile* open_elsewhere(const struct stat& info, const std::string& host_path, bool writable) {
    for (const auto& entry : open_files())
        if (entry->dev == info.st_dev && entry->ino == info.st_ino && entry->path != host_path &&
            (writable || entry->writable))
            return entry.get();
    return nullptr;
}

std::string not_regular(const struct stat& info) { return S_ISDIR(info.st_mode) ? "is a folder" : "not a regular file"; }

// `written` counts what went out, even when the rest fails.
bool write_all(int fd, const char* data, std::size_t n, std::uint64_t offset, std::size_t& written) {
    written = 0;
    while (written < n) {
        const ssize_t done = retry_interrupted([&] {
            return devices().files.pwrite(fd, data + written, n - written, static_cast<off_t>(offset + written));
        });
        if (done < 0) return false;
        written += static_cast<std::size_t>(done);
    }
    return true;
}

// After a write that failed part-way (a full disk), the file is cut back to
// where the first write not wholly out began, so that no torn record is left;
// never below the file's end before the write, since what lay there was old.
void cut_torn_write(const OpenFile& file, std::size_t written, std::uint64_t old_end) {
    const auto whole = std::upper_bound(file.out_writes.begin(), file.out_writes.end(), written);
    const std::uint64_t torn_from = file.out_start + (whole == file.out_writes.begin() ? 0 : *std::prev(whole));
    if (file.out_start + written <= old_end) return;
    const int error = errno;
    if (retry_interrupted([&] { return ftruncate(file.fd, static_cast<off_t>(std::max(torn_from, old_end))); }) != 0) {
        // The failed write is reported; the torn piece is all that is left.
    }
    errno = error;
}

bool flush_out(OpenFile& file) {
    if (file.out.empty()) return !file.failed;
    struct stat before {};
    const bool sized = !file.replacing && fstat(file.fd, &before) == 0;
    std::size_t written = 0;
    if (!file.failed && !write_all(file.fd, file.out.data(), file.out.size(), file.out_start, written)) {
        if (sized) cut_torn_write(file, written, static_cast<std::uint64_t>(before.st_size));
        file.failed = true;
        file.why = std::strerror(errno);
    }
    // A replacement is synced at the end; starting the disk writes as the
    // file grows leaves that sync little to wait for.
    if (file.replacing && !file.failed)
        sync_file_range(file.fd, static_cast<off_t>(file.out_start), static_cast<off_t>(file.out.size()),
                        SYNC_FILE_RANGE_WRITE);
    file.out.clear();
    file.out_writes.clear();
    return !file.failed;
}

// An empty range overlaps nothing, wherever it starts.
bool overlaps(std::uint64_t a, std::size_t a_size, std::uint64_t b, std::size_t b_size) {
    return a_size > 0 && b_size > 0 && a < b + b_size && b < a + a_size;
}

// Pending writes of any handle on the file that lie in [from, from + n) go out
// before those bytes are read from the file.
void flush_range(const OpenFile& file, std::uint64_t from, std::size_t n) {
    for (const auto& entry : open_files())
        if (same_file(*entry, file) && overlaps(entry->out_start, entry->out.size(), from, n)) flush_out(*entry);
}

void flush_file(const OpenFile& file) { flush_range(file, 0, SIZE_MAX); }

// Bytes written at `from` are copied into what every handle on the file read
// ahead, so that the read-ahead stays the file as the program wrote it.
void patch_read_ahead(const OpenFile& file, std::uint64_t from, std::string_view bytes) {
    for (const auto& entry : open_files()) {
        if (!same_file(*entry, file) || !overlaps(entry->in.start, entry->in.size, from, bytes.size())) continue;
        const std::uint64_t start = std::max(from, entry->in.start);
        const std::uint64_t end = std::min(from + bytes.size(), entry->in.start + entry->in.size);
        std::memcpy(entry->in.data() + (start - entry->in.start), bytes.data() + (start - from),
                    static_cast<std::size_t>(end - start));
    }
}

// Raw bytes at the file position, through the read-ahead buffer, or straight
// into the caller's buffer when it asks for as much as would be read ahead.
ReadResult read_raw(DosFile& file, OpenFile& open, char* dst, std::size_t n) {
    std::size_t done = 0;
    while (done < n) {
        const std::uint64_t end = open.in.start + open.in.size;
        if (file.pos >= open.in.start && file.pos < end) {
            const std::size_t offset = static_cast<std::size_t>(file.pos - open.in.start);
            const std::size_t take = std::min(n - done, open.in.size - offset);
            std::memcpy(dst + done, open.in.data() + offset, take);
            done += take;
            file.pos += take;
            continue;
        }
        // A read that skips ahead (records longer than what is read of them) reads
        // little; one that goes on where the last ended reads a whole block. None
        // reads ahead past the end the file had when opened, as most files are far
        // smaller than a block; one that grew since is still read to its end.
        const bool sequential = file.pos == end;
        const std::uint64_t left = open.opened_size > file.pos ? open.opened_size - file.pos : 0;
        const std::size_t ahead = static_cast<std::size_t>(std::min<std::uint64_t>(sequential ? block : skip_block, left));
        const bool direct = n - done >= ahead;
        const std::size_t want = direct ? n - done : ahead;
        if (!direct) open.in.make_room(want);
        char* into = direct ? dst + done : open.in.data();
        // Every pending write from here on goes out first, not only those in
        // the range: one past the end makes the bytes before it part of the file.
        flush_range(open, file.pos, SIZE_MAX - file.pos);
        const ssize_t got = retry_interrupted(
            [&] { return devices().files.pread(open.fd, into, want, static_cast<off_t>(file.pos)); });
        const int error = got < 0 ? errno : 0;
        if (got < 0) {
            file.why = std::strerror(error);
            return {done, error};
        }
        if (direct) {
            done += static_cast<std::size_t>(got);
            file.pos += static_cast<std::uint64_t>(got);
            // The next read that goes on from here is a sequential one.
            open.in.start = file.pos;
            open.in.size = 0;
            // A regular file gives less than asked only where it ends: no second read to learn so.
            if (static_cast<std::size_t>(got) < want) break;
        } else {
            open.in.start = file.pos;
            open.in.size = static_cast<std::size_t>(got);
        }
        if (got == 0) break;
    }
    return {done, 0};
}

ReadResult read_text(DosFile& file, OpenFile& open, char* dst, std::size_t n) {
    std::size_t done = 0;
    bool at_end = false;
    while (done < n && !file.text_ended && !at_end) {
        char* start = dst + done;
        const ReadResult raw = read_raw(file, open, start, n - done);
        std::size_t got = raw.num_bytes;
        if (raw.failed()) return {done, raw.error};
        if (got == 0) break;
        at_end = got < n - done;  // the raw bytes ended there
        if (const void* eof = std::memchr(start, ctrl_z, got)) {
            got = static_cast<std::size_t>(static_cast<const char*>(eof) - start);
            file.text_ended = true;
        }
        // Drop every CR in place, a run between two CRs at a time.
        char* end = start + got;
        char* kept = static_cast<char*>(std::memchr(start, '\r', got));
        if (kept == nullptr) kept = end;
        for (char* from = kept; from < end;) {
            if (*from == '\r') {
                ++from;
                continue;
            }
            char* next = static_cast<char*>(std::memchr(from, '\r', static_cast<std::size_t>(end - from)));
            if (next == nullptr) next = end;
            std::memmove(kept, from, static_cast<std::size_t>(next - from));
            kept += next - from;
            from = next;
        }
        done += static_cast<std::size_t>(kept - start);
    }
    return {done, 0};
}

void append_out(DosFile& file, OpenFile& open, std::string_view bytes) {
    patch_read_ahead(open, file.pos, bytes);
    // Pending bytes go out when full or when the next ones are not contiguous.
    if (open.out.empty() || open.out_start + open.out.size() != file.pos || open.out.size() >= write_block) {
        flush_out(open);
        open.out_start = file.pos;
    }
    open.out_writes.push_back(open.out.size());
    open.out.append(bytes);
    file.pos += bytes.size();
}

int open_flags(OpenMode mode) {
    switch (mode) {
    case OpenMode::read: return O_RDONLY;
    case OpenMode::read_write: return O_RDWR;
    // Emptied only once the file is known to be one that may be.
    case OpenMode::create: return O_RDWR | O_CREAT;
    case OpenMode::create_keep: return O_RDWR | O_CREAT;
    case OpenMode::replace: return O_RDWR;
    }
    return O_RDONLY;
}

// How an open goes about its file.
struct Way {
    detail::Guard guard = detail::Guard::root;
    bool case_blind = false;     // a DOS name: another case of the name may be the file
    bool chooses_paths = false;  // its contents name other files: root's alone
};

Way way_of(Trust trust, bool case_blind) {
    return {trust == Trust::named ? detail::Guard::none : detail::Guard::root, case_blind,
            trust == Trust::chooses_paths};
}

// Opens the file itself, in the folder the walk holds. O_NONBLOCK keeps a FIFO
// from hanging the open; a regular file ignores it. A link in the last place
// is followed by the walk, which checks it for root, and its end opened with
// O_NOFOLLOW, so that no link put there meanwhile is followed.
int open_named(detail::Place& place, std::string& host_path, OpenMode mode, const Way& way, std::string& why,
               bool& unsafe) {
    int flags = (open_flags(mode) & ~O_CREAT) | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    const bool creates = (open_flags(mode) & O_CREAT) != 0;
    bool looked_up = !way.case_blind;
    for (int links = 0;;) {
        if (const std::string refusal = detail::foreign_holder(place, way.guard); !refusal.empty()) {
            why = refusal;
            unsafe = true;
            return -1;
        }
        const int fd = retry_interrupted(
            [&] { return devices().files.open(place.folder->fd, place.name.c_str(), flags, 0666); });
        if (fd >= 0) return fd;
        const int error = errno;
        if (error == ELOOP && ++links <= 40) {
            detail::Place settled = detail::settle(place.folder, place.name, way.guard);
            if (!settled.folder) {
                // Where a link leads is the system's reason alone, as for a name it would follow itself.
                why = settled.unsafe ? settled.why : std::strerror(settled.error != 0 ? settled.error : ENOENT);
                unsafe = settled.unsafe;
                return -1;
            }
            // The link's end is found as written: only the last component of a DOS name is looked up by case.
            place = std::move(settled);
            looked_up = true;
            continue;
        }
        if (error == ENOENT && !looked_up) {
            looked_up = true;
            const auto found = detail::find_in_folder(*place.folder, place.name);
            if (found.entry && *found.entry != place.name) {
                // The file is named as it is spelled, as the program knows it by that name.
                host_path = host_path.substr(0, host_path.rfind('/') + 1) + *found.entry;
                place.name = *found.entry;
                continue;
            }
        }
        if (error == ENOENT && creates && (flags & O_CREAT) == 0) {
            flags |= O_CREAT;
            continue;
        }
        why = error == EISDIR ? "is a folder" : std::strerror(error);
        return -1;
    }
}

bool open_in_place(OpenFile& open, detail::Place place, std::string& host_path, OpenMode mode, const Way& way,
                   std::string& why, bool& unsafe) {
    const int fd = open_named(place, host_path, mode, way, why, unsafe);
    if (fd < 0) return false;
    const auto refuse = [&](std::string reason) {
        why = std::move(reason);
        devices().files.close(fd);
        return false;
    };
    struct stat info {};
    if (fstat(fd, &info) != 0) return refuse(std::strerror(errno));
    if (!S_ISREG(info.st_mode)) return refuse(not_regular(info));
    if (way.chooses_paths) {
        if (std::string foreign = detail::foreign_contents(place.path(), info, fd); !foreign.empty()) {
            unsafe = true;
            return refuse(std::move(foreign));
        }
    }
    open.path = host_path;
    open.folder = place.folder;
    open.writable = mode != OpenMode::read;
    if (OpenFile* other = open_elsewhere(info, host_path, open.writable)) {
        // The writer writes nothing more, not even what it holds.
        if (other->writable && !other->failed) {
            other->failed = true;
            other->why = "is the same file as " + host_path + ", which this program reads";
        }
        return refuse(refusal(*other));
    }
    if (mode == OpenMode::create) {
        if (const OpenFile* other = open_as(&info, host_path, place.path())) return refuse(refusal(*other));
        if (retry_interrupted([&] { return ftruncate(fd, 0); }) != 0) return refuse(std::strerror(errno));
    }
    open.fd = fd;
    open.dev = info.st_dev;
    open.ino = info.st_ino;
    open.opened_size = mode == OpenMode::create ? 0 : static_cast<std::uint64_t>(info.st_size);
    return true;
}

bool open_replacement(OpenFile& open, const detail::Place& entry, const std::string& host_path, const Way& way,
                      std::string& why, bool& unsafe) {
    open.replacing = true;
    open.path = host_path;
    const auto may_replace = [&](const struct stat* old, const detail::Replacement& r) -> std::string {
        if (old != nullptr && !S_ISREG(old->st_mode)) return not_regular(*old);
        if (old != nullptr && faccessat(r.place.folder->fd, r.place.name.c_str(), W_OK, AT_SYMLINK_NOFOLLOW) != 0)
            return std::strerror(errno);
        const OpenFile* other = open_as(old, host_path, r.target);
        return other != nullptr ? refusal(*other) : std::string();
    };
    const int fd = detail::start_replacement(open.replacement, entry, way.guard, may_replace, why, unsafe);
    struct stat info {};
    if (fd < 0 || fstat(fd, &info) != 0) {
        int unused = fd;
        detail::drop_replacement(open.replacement, unused);
        return false;
    }
    open.folder = open.replacement.place.folder;
    open.fd = fd;
    open.dev = info.st_dev;
    open.ino = info.st_ino;
    return true;
}

// Closes the descriptor; a replacement is completed when `complete` and all went well.
bool close_entry(OpenFile& open, bool complete) {
    bool ok = (complete || !open.replacing) ? flush_out(open) : true;
    if (open.replacing) {
        if (complete && ok) ok = detail::commit_replacement(open.replacement, open.fd, open.why);
        if (!complete || !ok) detail::drop_replacement(open.replacement, open.fd);
        return complete && ok;
    }
    if (devices().files.close(open.fd) != 0 && ok) {
        open.why = std::strerror(errno);
        ok = false;
    }
    open.fd = -1;
    return ok;
}

// Opens `place` (the entry `host_path` names) into `file`.
bool open_place(DosFile& file, const detail::Place& place, const std::string& host_path, OpenMode mode, bool text,
                const Way& way) {
    file.mode = mode;
    file.text = text;
    file.host_path = host_path;
    auto open = std::make_unique<OpenFile>();
    const bool opened = mode == OpenMode::replace
                            ? open_replacement(*open, place, host_path, way, file.why, file.unsafe)
                            : open_in_place(*open, place, file.host_path, mode, way, file.why, file.unsafe);
    if (!opened) return false;
    file.fd = open->fd;
    if (mode == OpenMode::create || mode == OpenMode::create_keep) detail::folder_changed(*open->folder);
    open_files().push_back(std::move(open));
    return true;
}

}  // namespace

bool dos_open(DosFile& file, std::string_view dos_name, OpenMode mode, bool text, Trust trust) {
    dos_abandon(file);
    file = DosFile{};
    file.mode = mode;
    file.text = text;
    // A replacement looks the name up first, so that it replaces the file of another case.
    detail::Located found = detail::locate_dos_name(dos_name, mode == OpenMode::replace);
    if (!found.place.folder) {
        file.why = std::move(found.place.why);
        file.unsafe = found.place.unsafe;
        return false;
    }
    return open_place(file, found.place, found.host, mode, text, way_of(trust, true));
}

bool host_open(DosFile& file, const std::string& host_path, OpenMode mode, bool text, Trust trust) {
    dos_abandon(file);
    file = DosFile{};
    file.mode = mode;
    file.text = text;
    file.host_path = host_path;
    const Way way = way_of(trust, false);
    detail::Place place = detail::walk_host_path(host_path, way.guard, false);
    if (!place.folder) {
        file.why = place.why;
        file.unsafe = place.unsafe;
        return false;
    }
    return open_place(file, place, host_path, mode, text, way);
}

ReadResult dos_read(DosFile& file, void* buffer, std::size_t n) {
    OpenFile* open = entry_of(file);
    if (open == nullptr) {
        file.why = std::strerror(EBADF);
        return {0, EBADF};
    }
    char* dst = static_cast<char*>(buffer);
    return file.text ? read_text(file, *open, dst, n) : read_raw(file, *open, dst, n);
}

bool dos_write(DosFile& file, std::string_view bytes) {
    OpenFile* open = entry_of(file);
    if (open == nullptr || file.mode == OpenMode::read) return false;
    if (!file.text) {
        append_out(file, *open, bytes);
    } else {
        // Each LF goes out as CR LF; the chunk is converted whole, so that the
        // other handles are looked at once per write, not once per line.
        static std::string converted;
        converted.clear();
        while (!bytes.empty()) {
            const auto lf = bytes.find('\n');
            converted.append(bytes.substr(0, lf));
            if (lf == std::string_view::npos) break;
            converted.append("\r\n");
            bytes.remove_prefix(lf + 1);
        }
        append_out(file, *open, converted);
    }
    // A record changed in place (the sysop's own work) is in the file before
    // the write returns: a run that is killed keeps it, and a failure shows now.
    if (file.mode == OpenMode::read_write) flush_out(*open);
    if (open->failed) file.why = open->why;
    return !open->failed;
}

void dos_seek(DosFile& file, std::uint64_t offset) { file.pos = offset; }

namespace {
std::string identity_of(const struct stat& info) {
    return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
}
}  // namespace

std::string names_not_followed(const DosFile& file) {
    const OpenFile* open = entry_of(file);
    struct stat info {};
    if (!detail::guards_paths() || open == nullptr) return {};
    if (fstat(open->fd, &info) != 0) return std::strerror(errno);
    return detail::foreign_contents(file.host_path, info, open->fd);
}

std::string file_identity(const DosFile& file) {
    struct stat info {};
    return file.fd >= 0 && fstat(file.fd, &info) == 0 ? identity_of(info) : file.host_path;
}

std::string file_identity(const std::string& host_path) {
    struct stat info {};
    return stat(host_path.c_str(), &info) == 0 ? identity_of(info) : host_path;
}

std::int64_t dos_size_when_opened(const DosFile& file) {
    const OpenFile* open = entry_of(file);
    return open == nullptr ? -1 : static_cast<std::int64_t>(open->opened_size);
}

std::int64_t dos_size(DosFile& file) {
    OpenFile* open = entry_of(file);
    if (open == nullptr) return -1;
    flush_file(*open);
    struct stat info {};
    return fstat(open->fd, &info) == 0 ? static_cast<std::int64_t>(info.st_size) : -1;
}

bool dos_close(DosFile& file) {
    OpenFile* open = entry_of(file);
    file.fd = -1;
    if (open == nullptr) return false;
    const bool ok = close_entry(*open, true);
    if (open->replacing && open->folder) detail::folder_changed(*open->folder);
    if (!ok) file.why = open->why;
    forget(open);
    return ok;
}

void dos_abandon(DosFile& file) {
    OpenFile* open = entry_of(file);
    file.fd = -1;
    if (open == nullptr) return;
    close_entry(*open, false);
    forget(open);
}

}  // namespace pc
