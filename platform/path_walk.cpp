#include "path_walk.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "devices.h"
#include "interrupted.h"
#include "run_state.h"

namespace pc::detail {

namespace {

constexpr int most_links = 40;              // as the kernel allows on one path
constexpr std::size_t most_kept_folders = 512;  // descriptors kept for later walks

std::string joined(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

std::string parent_of(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

std::vector<std::string> components(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        if (end > start) parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::string user_name(uid_t uid) {
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(4096);
    if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
        return found->pw_name;
    return std::to_string(uid);
}

// An access list that lets a named user or group other than root write: the
// mode's group bits then show only the list's mask. Entries of 8 bytes
// (tag, permissions, id) follow a 4-byte version, as Linux stores them.
bool acl_lets_others_write(int fd) {
    constexpr std::uint16_t named_user = 0x02, named_group = 0x08, mask = 0x10;
    constexpr std::uint16_t write = 0x02;
    unsigned char list[4 + 8 * 64];
    const std::string self = "/proc/self/fd/" + std::to_string(fd);  // an O_PATH descriptor has no f*xattr
    const ssize_t size = getxattr(self.c_str(), "system.posix_acl_access", list, sizeof list);
    // A list too long to read is taken as one that lets others write.
    if (size < 0) return errno == ERANGE;
    bool named_writer = false, masked_out = false;
    for (ssize_t at = 4; at + 8 <= size; at += 8) {
        const auto tag = static_cast<std::uint16_t>(list[at] | list[at + 1] << 8);
        const auto permissions = static_cast<std::uint16_t>(list[at + 2] | list[at + 3] << 8);
        const std::uint32_t id = list[at + 4] | list[at + 5] << 8 | list[at + 6] << 16 | std::uint32_t{list[at + 7]} << 24;
        if ((tag == named_user || tag == named_group) && id != 0 && (permissions & write) != 0) named_writer = true;
        if (tag == mask && (permissions & write) == 0) masked_out = true;
    }
    return named_writer && !masked_out;
}

// Written by someone other than root: others, a group that is not root's
// own, or a user or group that an access list names.
bool others_may_write(const struct stat& info, int fd) {
    return (info.st_mode & S_IWOTH) != 0 || ((info.st_mode & S_IWGRP) != 0 && info.st_gid != 0) ||
           ((info.st_mode & S_IWGRP) != 0 && acl_lets_others_write(fd));
}

// A sticky folder of root's (/tmp) keeps each entry its owner's, so it is
// safe to pass through, though not to hold a file that others may name.
bool safe_on_the_way(const struct stat& info, int fd) {
    return info.st_uid == 0 && (!others_may_write(info, fd) || (info.st_mode & S_ISVTX) != 0);
}

bool safe_to_hold(const struct stat& info, int fd) { return info.st_uid == 0 && !others_may_write(info, fd); }

bool shared_sticky(const struct stat& info) {
    return info.st_uid == 0 && (info.st_mode & S_ISVTX) != 0 && (info.st_mode & S_IWOTH) != 0;
}

// What the sysop can do: run as the data folder's owner, or give root alone the thing named.
std::string remedy(const struct stat& culprit) {
    struct stat here {};
    const std::string& program = run_state().program;
    if (stat(".", &here) == 0 && here.st_uid != 0) {
        const std::string owner = user_name(here.st_uid);
        return "run it as " + owner + ", who owns this folder: runuser -u " + owner + " -- " + program;
    }
    // A folder such as /tmp is everyone's by design: the file moves, the folder stays as it is.
    if (shared_sticky(culprit))
        return "keep the file in a folder of root's alone, or run " + program + " as the BBS's own user";
    return "make it root's alone (chown root, chmod go-w), or run " + program + " as the BBS's own user";
}

Place refused(const std::string& what, const std::string& path, const struct stat& info) {
    char mode[16];
    std::snprintf(mode, sizeof mode, "%o", static_cast<unsigned>(info.st_mode & 07777));
    Place place;
    place.unsafe = true;
    place.why = "root does not use it: " + what + " " + path + " belongs to " + user_name(info.st_uid) +
                " and has mode " + mode + ", so another user could put anything in root's way; " + remedy(info);
    return place;
}

Place because(std::string why, int error) {
    Place place;
    place.why = std::move(why);
    place.error = error;
    return place;
}

Place failed(const std::string& path, int error) { return because(path + ": " + std::strerror(error), error); }

bool checking(Guard guard) { return guard == Guard::root && guards_paths(); }

// A folder from a descriptor of it: checked on the way, and noted whether it may hold what root uses.
Place folder_place(int fd, std::string path, const struct stat& info, Guard guard) {
    auto folder = std::make_shared<OpenFolder>();
    folder->fd = fd;
    folder->info = info;
    folder->path = std::move(path);
    const bool checked = checking(guard);
    if (checked && !safe_on_the_way(info, fd)) return refused("the folder", folder->path, info);
    folder->may_hold = !checked || safe_to_hold(info, fd);
    Place place;
    place.folder = std::move(folder);
    return place;
}

Place open_root(Guard guard) {
    const int fd = retry_interrupted([] { return ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC); });
    struct stat info {};
    if (fd < 0 || fstat(fd, &info) != 0) {
        const int error = errno;
        if (fd >= 0) ::close(fd);
        return failed("/", error);
    }
    return folder_place(fd, "/", info, guard);
}

// Reads the link open at `fd`, after root's check of whose it is.
bool read_link(int fd, const std::string& path, Guard guard, std::string& target, Place& refusal) {
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        refusal = failed(path, errno);
        return false;
    }
    if (checking(guard) && info.st_uid != 0) {
        refusal = refused("the symbolic link", path, info);
        return false;
    }
    char buffer[PATH_MAX];
    const ssize_t n = readlinkat(fd, "", buffer, sizeof buffer);
    if (n < 0 || n >= static_cast<ssize_t>(sizeof buffer)) {
        refusal = failed(path, n < 0 ? errno : ENAMETOOLONG);
        return false;
    }
    target.assign(buffer, static_cast<std::size_t>(n));
    return true;
}

// The target of the link open at `fd`, which is closed, counted against the
// links one path may take; a Place with its reason when it is not to be followed.
Place follow(int fd, const std::string& path, Guard guard, int& links, std::string& target) {
    Place refusal;
    const bool read = read_link(fd, path, guard, target, refusal);
    ::close(fd);
    if (!read) return refusal;
    if (++links > most_links) return failed(path, ELOOP);
    return {};
}

// Walks `todo` (components in reverse, the next one last) from `at`; each
// link met puts its target's components in its place.
Place walk(Place at, std::vector<std::string> todo, Guard guard, int& links) {
    while (!todo.empty()) {
        const std::string part = std::move(todo.back());
        todo.pop_back();
        const Folder& here = at.folder;
        if (part == "." || part.empty()) continue;
        const bool up = part == "..";
        if (up && here->path == "/") continue;
        const std::string path = up ? parent_of(here->path) : joined(here->path, part);
        const int fd = retry_interrupted([&] { return openat(here->fd, part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC); });
        if (fd < 0) {
            if (errno == ENOENT) return because("no folder " + part + " in " + here->path, ENOENT);
            return errno == ENOTDIR ? because(here->path + " is not a folder", ENOTDIR) : failed(path, errno);
        }
        struct stat info {};
        if (fstat(fd, &info) != 0) {
            const int error = errno;
            ::close(fd);
            return failed(path, error);
        }
        if (S_ISDIR(info.st_mode)) {
            at = folder_place(fd, path, info, guard);
            if (!at.folder) return at;
            continue;
        }
        if (!S_ISLNK(info.st_mode)) {
            ::close(fd);
            return because(path + " is not a folder", ENOTDIR);
        }
        std::string target;
        if (Place refusal = follow(fd, path, guard, links, target); !refusal.why.empty()) return refusal;
        const auto parts = components(target);
        todo.insert(todo.end(), parts.rbegin(), parts.rend());
        if (target.starts_with('/')) {
            at = open_root(guard);
            if (!at.folder) return at;
        }
    }
    return at;
}

constexpr std::int64_t recheck_after = 100'000'000;  // nanoseconds: the tick of the folder listings

struct KeptFolder {
    Folder folder;
    std::int64_t seen = 0;  // when its name was last seen to lead to it, on the coarse clock
};

struct KeptFolders {
    std::unordered_map<std::string, KeptFolder> by_path[2];  // one for each Guard
};

KeptFolders& kept() {
    static KeptFolders folders;
    return folders;
}

std::string current_directory() {
    char buffer[PATH_MAX];
    if (getcwd(buffer, sizeof buffer) != nullptr && buffer[0] == '/') return buffer;
    return {};
}

}  // namespace

OpenFolder::~OpenFolder() {
    if (fd >= 0) ::close(fd);
}

// The programs never change their user, so it is asked once.
bool guards_paths() {
    static const bool root = geteuid() == 0;
    return root;
}

std::string Place::path() const { return folder ? joined(folder->path, name) : std::string(); }

std::int64_t coarse_now() {
    timespec now{};
    devices().files.coarse_clock(&now);
    return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

Folder walked_folder(const std::string& path, Guard guard) {
    auto& cache = kept().by_path[checking(guard) ? 1 : 0];
    const auto known = cache.find(path);
    if (known == cache.end()) return nullptr;
    // The name is looked at again once a tick has passed since it was last
    // seen to lead there: a scan that opens thousands of lists in one folder
    // asks for it a few times a second, not once a list. The descriptor is the
    // folder that was checked, whatever the name means later.
    KeptFolder& kept_one = known->second;
    const std::int64_t now = coarse_now();
    if (now - kept_one.seen < recheck_after) return kept_one.folder;
    struct stat info {};
    if (stat(path.c_str(), &info) == 0 && info.st_dev == kept_one.folder->info.st_dev &&
        info.st_ino == kept_one.folder->info.st_ino) {
        kept_one.seen = now;
        return kept_one.folder;
    }
    cache.erase(known);
    return nullptr;
}

void keep_folder(const std::string& path, Guard guard, const Folder& folder) {
    auto& cache = kept().by_path[checking(guard) ? 1 : 0];
    if (cache.size() >= most_kept_folders) cache.clear();
    cache.insert_or_assign(path, KeptFolder{folder, coarse_now()});
}

Place open_folder(const std::string& path, Guard guard) {
    if (!path.starts_with('/')) return failed(path, ENOENT);  // every caller names a whole path
    if (Folder known = walked_folder(path, guard)) {
        Place place;
        place.folder = std::move(known);
        return place;
    }
    Place root = open_root(guard);
    if (!root.folder) return root;
    const auto parts = components(path);
    int links = 0;
    Place place = walk(std::move(root), {parts.rbegin(), parts.rend()}, guard, links);
    if (place.folder) keep_folder(path, guard, place.folder);
    return place;
}

Place step_into(const Folder& folder, const std::string& name, Guard guard) {
    Place at;
    at.folder = folder;
    int links = 0;
    return walk(std::move(at), {name}, guard, links);
}

Place settle(Folder folder, std::string name, Guard guard) {
    for (int links = 0;;) {
        const std::string path = joined(folder->path, name);
        const int fd = retry_interrupted([&] { return openat(folder->fd, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC); });
        struct stat info {};
        const bool is_link = fd >= 0 && fstat(fd, &info) == 0 && S_ISLNK(info.st_mode);
        if (fd < 0 && errno != ENOENT) return failed(path, errno);
        if (!is_link) {
            if (fd >= 0) ::close(fd);
            if (!folder->may_hold) return refused("the folder", folder->path, folder->info);
            Place place;
            place.folder = std::move(folder);
            place.name = std::move(name);
            return place;
        }
        std::string target;
        if (Place refusal = follow(fd, path, guard, links, target); !refusal.why.empty()) return refusal;
        auto parts = components(target);
        if (parts.empty()) return because(path + " is a folder", EISDIR);
        name = parts.back();
        parts.pop_back();
        Place at;
        if (target.starts_with('/')) {
            at = open_root(guard);
            if (!at.folder) return at;
        } else {
            at.folder = folder;
        }
        at = walk(std::move(at), {parts.rbegin(), parts.rend()}, guard, links);
        if (!at.folder) return at;
        folder = at.folder;
    }
}

Place walk_host_path(const std::string& path, Guard guard, bool settle_last) {
    std::string whole = path;
    if (!path.starts_with('/')) {
        const std::string cwd = current_directory();
        if (cwd.empty()) return because(path + ": the current directory cannot be named", ENOENT);
        whole = joined(cwd, path);
    }
    while (whole.size() > 1 && whole.back() == '/') whole.pop_back();
    const std::string name = whole.substr(whole.rfind('/') + 1);
    Place folder = open_folder(parent_of(whole), guard);
    if (!folder.folder) return folder;
    if (name.empty()) return because(path + " is a folder", EISDIR);
    if (settle_last) return settle(folder.folder, name, guard);
    folder.name = name;
    return folder;
}

std::string foreign_holder(const Place& place, Guard guard) {
    if (!checking(guard) || place.folder->may_hold) return {};
    return refused("the folder", place.folder->path, place.folder->info).why;
}

std::string foreign_contents(const std::string& path, const struct stat& info, int fd) {
    if (!guards_paths() || safe_to_hold(info, fd)) return {};
    return refused("the file", path, info).why;
}

void forget_walked_folders() {
    for (auto& cache : kept().by_path) cache.clear();
}

}  // namespace pc::detail
