/*
 * Follows the symbolic links at the end of a path by hand, one hop at a time, and gives up with a
 * reason at the first link root should not follow. Each hop opens the name itself, weighs the
 * link's owner against its folder, then reads the target through the same descriptor. The walk
 * ends at a name that is no link or is not there yet, returned with its folder resolved.
 */
#include "root_links.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "devices.h"
#include "interrupted.h"

namespace pc::detail {

namespace {

// "a" gives ".", "/a" gives "/" and "/a/b" gives "/a".
std::string folder_of(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string user_name(uid_t uid) {
    passwd entry{};
    passwd* found = nullptr;
    // An entry too big for this buffer fails the lookup, and the message then shows the number
    // instead.
    std::vector<char> buffer(4096);
    if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
        return found->pw_name;
    return "user " + std::to_string(uid);
}

// A link that someone other than root and the folder's owner could have put there.
bool foreign(const struct stat& link, const struct stat& folder) {
    // In a root-owned folder of mode 1777 a link of user 1000 is foreign; in one of mode 0755 it
    // is not.
    const bool shared_folder = (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    return shared_folder && link.st_uid != 0 && link.st_uid != folder.st_uid;
}

// `path` with its folder in canonical form, as the file layer names the files it holds.
std::string canonical(const std::string& path) {
    char* folder = realpath(folder_of(path).c_str(), nullptr);
    if (folder == nullptr) return path;
    const std::string_view folder_name = folder;
    // Without a slash, npos + 1 wraps to 0 and the whole path is the name.
    std::string whole = std::string(folder_name == "/" ? "" : folder_name) + "/" + path.substr(path.rfind('/') + 1);
    std::free(folder);
    return whole;
}

}  // namespace

bool checks_links() { return geteuid() == 0; }

LinkCheck check_links(const std::string& path) {
    const auto refused = [](std::string why) { return LinkCheck{std::move(why), {}}; };
    std::string at = path;
    char target[PATH_MAX];
    for (int hops = 0; hops < 40; ++hops) {
        // With O_PATH, O_NOFOLLOW yields a handle on the link itself instead of failing.
        const int fd =
            retry_interrupted([&] { return devices().files.open(at.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC, 0); });
        // A name not there yet is made with O_NOFOLLOW, so no link is followed to it.
        if (fd < 0) return errno == ENOENT ? LinkCheck{{}, canonical(at)} : refused(std::strerror(errno));
        struct stat link {};
        const bool stated = fstat(fd, &link) == 0;
        // Kept because the close may change errno.
        const int error = errno;
        if (!stated || !S_ISLNK(link.st_mode)) {
            devices().files.close(fd);
            return stated ? LinkCheck{{}, canonical(at)} : refused(std::strerror(error));
        }
        const std::string folder_path = folder_of(at);
        struct stat folder {};
        if (stat(folder_path.c_str(), &folder) != 0) {
            const int folder_error = errno;
            devices().files.close(fd);
            return refused(std::strerror(folder_error));
        }
        if (foreign(link, folder)) {
            devices().files.close(fd);
            return refused((at == path ? std::string("is") : "leads to " + at + ",") +
                           " a symbolic link owned by " + user_name(link.st_uid) +
                           " in a folder that others may write to; root follows only its own links there, and the "
                           "folder owner's");
        }
        // The empty name means the link behind fd. No null is written, so n alone bounds the text.
        const ssize_t n = readlinkat(fd, "", target, sizeof target);
        const int read_error = errno;
        devices().files.close(fd);
        if (n < 0) return refused(std::strerror(read_error));
        // A full buffer may hold a cut-off target, so it counts as too long.
        if (n >= static_cast<ssize_t>(sizeof target)) return refused(std::strerror(ENAMETOOLONG));
        const std::string to(target, static_cast<std::size_t>(n));
        // "../c" read from "/a/b/link" becomes "/a/b/../c", which canonical later turns into
        // "/a/c".
        at = to.starts_with('/') ? to : (folder_path == "/" ? "" : folder_path) + "/" + to;
    }
    // Links that form a circle end here after 40 hops.
    return refused(std::strerror(ELOOP));
}

}  // namespace pc::detail
