#include "folder_index.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "devices.h"
#include "interrupted.h"

namespace pc::detail {

namespace {

// A folder as one listing saw it.
struct Listing {
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
    timespec changed{};
    bool settled = false;  // its times will show any change made after the listing
    std::unordered_map<std::string, std::string> first;  // upper-cased name: its first spelling in byte order
    std::unordered_set<std::string> other_spellings;     // the later ones, for the exact spelling
    std::unordered_map<std::string, Folder> entered[2];  // folders walked into from here, by entry and guard
};

// Folders by identity: the same folder reached by two names is one listing.
struct FolderId {
    dev_t device;
    ino_t inode;
    bool operator==(const FolderId&) const = default;
};
struct FolderIdHash {
    std::size_t operator()(const FolderId& id) const {
        return std::hash<std::uint64_t>{}(static_cast<std::uint64_t>(id.inode) * 31 + static_cast<std::uint64_t>(id.device));
    }
};

struct Index {
    std::unordered_map<FolderId, Listing, FolderIdHash> folders;
    std::size_t listings = 0;
};

Index& index() {
    static Index folders;
    return folders;
}

std::string upper(std::string_view name) {
    std::string key(name);
    for (char& c : key)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return key;
}

std::int64_t nanoseconds(const timespec& t) { return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; }

bool unchanged(const Listing& listing, const struct stat& info) {
    return listing.device == info.st_dev && listing.inode == info.st_ino &&
           nanoseconds(listing.modified) == nanoseconds(info.st_mtim) &&
           nanoseconds(listing.changed) == nanoseconds(info.st_ctim);
}

// A change made in the same tick of the file system's clock as its last one
// leaves the folder's times as they were; only a folder whose last change is
// older than a tick (two seconds where times are whole seconds, as on FAT)
// is sure to show a later change.
bool settled(const struct stat& info, const timespec& before_stat) {
    const bool whole_seconds = info.st_mtim.tv_nsec == 0 && info.st_ctim.tv_nsec == 0;
    const std::int64_t tick = whole_seconds ? 2'000'000'000 : 100'000'000;
    const std::int64_t last_change = std::max(nanoseconds(info.st_mtim), nanoseconds(info.st_ctim));
    return nanoseconds(before_stat) - last_change >= tick;
}

// Lists `folder`; nothing when it cannot be read to the end.
std::optional<Listing> list(const OpenFolder& folder, const struct stat& info, const timespec& before_stat) {
    const int fd = retry_interrupted([&] { return openat(folder.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    DIR* dir = fd < 0 ? nullptr : fdopendir(fd);
    if (dir == nullptr) {
        if (fd >= 0) close(fd);
        return std::nullopt;
    }
    ++index().listings;
    Listing listing{info.st_dev, info.st_ino, info.st_mtim, info.st_ctim, settled(info, before_stat), {}, {}, {}};
    errno = 0;
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            auto [slot, added] = listing.first.try_emplace(upper(name), name);
            if (!added && name < slot->second)
                listing.other_spellings.insert(std::exchange(slot->second, std::string(name)));
            else if (!added)
                listing.other_spellings.emplace(name);
        }
        errno = 0;
    }
    const bool complete = errno == 0;
    closedir(dir);
    if (!complete) return std::nullopt;
    return listing;
}

std::optional<std::string> entry_for(const Listing& listing, const std::string& name) {
    const auto found = listing.first.find(upper(name));
    if (found == listing.first.end()) return std::nullopt;
    if (found->second == name || listing.other_spellings.contains(name)) return name;
    return found->second;
}

bool exists(const OpenFolder& folder, const std::string& name) {
    struct stat info {};
    return fstatat(folder.fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

}  // namespace

namespace {

FolderLookup look_up(const OpenFolder& folder, const std::string& name, Listing*& listed) {
    auto& folders = index().folders;
    const FolderId id{folder.info.st_dev, folder.info.st_ino};
    listed = nullptr;
    timespec before_stat{};
    devices().files.coarse_clock(&before_stat);
    struct stat info {};
    if (devices().files.folder_stat(folder.fd, &info) != 0) {
        const int error = errno;
        folders.erase(id);
        return {false, error, std::nullopt, {}};
    }
    auto known = folders.find(id);
    if (known != folders.end() && known->second.settled && unchanged(known->second, info)) {
        listed = &known->second;
        return {true, 0, entry_for(known->second, name), {}};
    }
    // The exact spelling needs no listing.
    if (exists(folder, name)) {
        if (known != folders.end()) folders.erase(known);
        return {true, 0, name, {}};
    }
    auto listing = list(folder, info, before_stat);
    if (!listing) {
        folders.erase(id);
        return {true, 0, std::nullopt, {}};
    }
    known = folders.insert_or_assign(id, std::move(*listing)).first;
    if (known->second.settled) listed = &known->second;
    return {true, 0, entry_for(known->second, name), {}};
}

}  // namespace

FolderLookup find_in_folder(const OpenFolder& folder, const std::string& name) {
    Listing* listed = nullptr;
    return look_up(folder, name, listed);
}

FolderLookup find_in_folder(const Folder& folder, const std::string& name, Guard enter) {
    Listing* listed = nullptr;
    FolderLookup found = look_up(*folder, name, listed);
    if (!found.entry) return found;
    auto* entered = listed ? &listed->entered[enter == Guard::root && guards_paths() ? 1 : 0] : nullptr;
    if (entered) {
        if (const auto known = entered->find(*found.entry); known != entered->end()) {
            found.entered.folder = known->second;
            return found;
        }
    }
    found.entered = step_into(folder, *found.entry, enter);
    if (entered && found.entered.folder) entered->emplace(*found.entry, found.entered.folder);
    return found;
}

void folder_changed(const OpenFolder& folder) { index().folders.erase(FolderId{folder.info.st_dev, folder.info.st_ino}); }

void forget_folders() { index().folders.clear(); }

std::size_t folder_listings() { return index().listings; }

}  // namespace pc::detail
