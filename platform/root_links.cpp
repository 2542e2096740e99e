#include "root_links.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <vector>

namespace pc::detail {

namespace {

std::string folder_of(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string user_name(uid_t uid) {
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(4096);
    if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
        return found->pw_name;
    return "user " + std::to_string(uid);
}

// A link that someone other than root and the folder's owner could have put there.
bool foreign(const struct stat& link, const struct stat& folder) {
    const bool shared_folder = (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    return shared_folder && link.st_uid != 0 && link.st_uid != folder.st_uid;
}

}  // namespace

bool checks_links() { return geteuid() == 0; }

std::string untrusted_link(const std::string& path) {
    std::string at = path;
    char target[PATH_MAX];
    for (int hops = 0; hops < 40; ++hops) {
        struct stat link {};
        if (lstat(at.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return {};
        const std::string folder_path = folder_of(at);
        struct stat folder {};
        if (stat(folder_path.c_str(), &folder) != 0) return {};
        if (foreign(link, folder))
            return (at == path ? std::string("is") : "leads to " + at + ",") + " a symbolic link owned by " +
                   user_name(link.st_uid) +
                   " in a folder that others may write to; root follows only its own links there, and the folder owner's";
        const ssize_t n = readlink(at.c_str(), target, sizeof target);
        if (n < 0 || n >= static_cast<ssize_t>(sizeof target)) return {};
        const std::string to(target, static_cast<std::size_t>(n));
        at = to.starts_with('/') ? to : (folder_path == "/" ? "" : folder_path) + "/" + to;
    }
    return {};
}

}  // namespace pc::detail
