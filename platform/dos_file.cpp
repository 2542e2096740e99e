#include "dos_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "dos_path.h"

namespace pc {

namespace {

constexpr std::size_t block = 1 << 16;      // read ahead
constexpr std::size_t write_block = 1 << 20;  // written out at once
constexpr char ctrl_z = 0x1A;

bool write_all(int fd, const char* data, std::size_t n, std::uint64_t offset) {
    while (n > 0) {
        const ssize_t done = pwrite(fd, data, n, static_cast<off_t>(offset));
        if (done < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += done;
        n -= static_cast<std::size_t>(done);
        offset += static_cast<std::uint64_t>(done);
    }
    return true;
}

bool flush_out(DosFile& file) {
    if (file.out.empty()) return !file.failed;
    if (!write_all(file.fd, file.out.data(), file.out.size(), file.out_start)) file.failed = true;
    // A replacement is synced at the end; starting the disk writes as the
    // file grows leaves that sync little to wait for.
    if (file.mode == OpenMode::replace && !file.failed)
        sync_file_range(file.fd, static_cast<off_t>(file.out_start), static_cast<off_t>(file.out.size()), SYNC_FILE_RANGE_WRITE);
    file.out.clear();
    return !file.failed;
}

// Raw bytes at the file position, through the read-ahead buffer.
std::size_t read_raw(DosFile& file, char* dst, std::size_t n) {
    flush_out(file);
    std::size_t done = 0;
    while (done < n) {
        const std::uint64_t end = file.in_start + file.in.size();
        if (file.pos >= file.in_start && file.pos < end) {
            const std::size_t offset = static_cast<std::size_t>(file.pos - file.in_start);
            const std::size_t take = std::min(n - done, file.in.size() - offset);
            std::memcpy(dst + done, file.in.data() + offset, take);
            done += take;
            file.pos += take;
            continue;
        }
        file.in.resize(std::max(block, n - done));
        ssize_t got;
        do {
            got = pread(file.fd, file.in.data(), file.in.size(), static_cast<off_t>(file.pos));
        } while (got < 0 && errno == EINTR);
        file.in_start = file.pos;
        file.in.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        if (got <= 0) break;
    }
    return done;
}

std::size_t read_text(DosFile& file, char* dst, std::size_t n) {
    std::size_t done = 0;
    while (done < n && !file.text_ended) {
        char* start = dst + done;
        std::size_t got = read_raw(file, start, n - done);
        if (got == 0) break;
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
    return done;
}

void append_out(DosFile& file, std::string_view bytes) {
    // Pending bytes go out when full or when the next ones are not contiguous.
    if (file.out.empty() || file.out_start + file.out.size() != file.pos || file.out.size() >= write_block) {
        flush_out(file);
        file.out_start = file.pos;
    }
    file.out.append(bytes);
    file.pos += bytes.size();
}

int open_flags(OpenMode mode) {
    switch (mode) {
    case OpenMode::read: return O_RDONLY;
    case OpenMode::read_write: return O_RDWR;
    case OpenMode::create: return O_RDWR | O_CREAT | O_TRUNC;
    case OpenMode::create_keep: return O_RDWR | O_CREAT;
    case OpenMode::replace: return O_RDWR;
    }
    return O_RDONLY;
}

bool open_replacement(DosFile& file) {
    struct stat old {};
    const bool exists = stat(file.host_path.c_str(), &old) == 0;
    if (exists && (S_ISDIR(old.st_mode) || access(file.host_path.c_str(), W_OK) != 0)) return false;
    const auto slash = file.host_path.rfind('/');
    std::string temp = file.host_path.substr(0, slash + 1) + "." + file.host_path.substr(slash + 1) + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) return false;
    fchmod(fd, exists ? old.st_mode & 07777 : 0644);
    file.fd = fd;
    file.temp_path = temp;
    return true;
}

}  // namespace

bool dos_open(DosFile& file, std::string_view dos_name, OpenMode mode, bool text) {
    file = DosFile{};
    auto host = to_host_path(dos_name);
    if (!host) return false;
    file.host_path = std::move(*host);
    file.mode = mode;
    file.text = text;
    if (mode == OpenMode::replace) return open_replacement(file);
    const int fd = ::open(file.host_path.c_str(), open_flags(mode) | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    struct stat info {};
    if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(fd);
        return false;
    }
    file.fd = fd;
    return true;
}

std::size_t dos_read(DosFile& file, void* buffer, std::size_t n) {
    if (file.fd < 0) return 0;
    char* dst = static_cast<char*>(buffer);
    return file.text ? read_text(file, dst, n) : read_raw(file, dst, n);
}

bool dos_write(DosFile& file, std::string_view bytes) {
    if (file.fd < 0) return false;
    if (file.pos < file.in_start + file.in.size() && file.pos + bytes.size() > file.in_start) file.in.clear();
    if (!file.text) {
        append_out(file, bytes);
        return !file.failed;
    }
    // Each LF goes out as CR LF, converted straight into the pending output.
    while (!bytes.empty()) {
        const auto lf = bytes.find('\n');
        append_out(file, bytes.substr(0, lf == std::string_view::npos ? lf : lf + 1));
        if (lf == std::string_view::npos) break;
        file.out.back() = '\r';
        file.out += '\n';
        ++file.pos;
        bytes.remove_prefix(lf + 1);
    }
    return !file.failed;
}

void dos_seek(DosFile& file, std::uint32_t offset) { file.pos = offset; }

std::int64_t dos_size(DosFile& file) {
    if (file.fd < 0) return -1;
    flush_out(file);
    struct stat info {};
    return fstat(file.fd, &info) == 0 ? static_cast<std::int64_t>(info.st_size) : -1;
}

bool dos_close(DosFile& file) {
    if (file.fd < 0) return false;
    bool ok = flush_out(file);
    if (file.mode == OpenMode::replace && ok) ok = fsync(file.fd) == 0;
    ok = ::close(file.fd) == 0 && ok;
    file.fd = -1;
    if (file.mode == OpenMode::replace) {
        if (ok) ok = std::rename(file.temp_path.c_str(), file.host_path.c_str()) == 0;
        if (!ok) unlink(file.temp_path.c_str());
    }
    return ok;
}

void dos_abandon(DosFile& file) {
    if (file.fd < 0) return;
    ::close(file.fd);
    file.fd = -1;
    if (file.mode == OpenMode::replace) unlink(file.temp_path.c_str());
}

}  // namespace pc
