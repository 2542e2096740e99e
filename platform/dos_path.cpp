#include "dos_path.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <vector>

extern char** environ;

namespace pc {

namespace {

struct Drive {
    char letter;
    std::string folder;  // host folder, no trailing '/' except for "/"
};

std::string trimmed(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

using DriveTable = std::array<std::optional<std::string>, 26>;

// One pass over the environment: VORNEX_DRIVE_X=/folder maps drive X.
DriveTable drive_table() {
    DriveTable drives;
    constexpr std::string_view prefix = "VORNEX_DRIVE_";
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        std::string_view text = *entry;
        if (!text.starts_with(prefix) || text.size() < prefix.size() + 3 || text[prefix.size() + 1] != '=') continue;
        const char letter = text[prefix.size()];
        const std::string_view folder = text.substr(prefix.size() + 2);
        if (letter < 'A' || letter > 'Z' || folder.empty() || folder[0] != '/') continue;
        drives[static_cast<std::size_t>(letter - 'A')] = trimmed(std::string(folder));
    }
    if (!drives['C' - 'A']) drives['C' - 'A'] = "/";
    return drives;
}

std::string current_directory() {
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string("/");
}

bool within(const std::string& path, const std::string& folder) {
    if (folder == "/") return true;
    return path.starts_with(folder) && (path.size() == folder.size() || path[folder.size()] == '/');
}

// The mapped drive holding the current directory; the deepest folder wins.
std::optional<Drive> current_drive(const DriveTable& drives, const std::string& cwd) {
    std::optional<Drive> best;
    for (std::size_t i = 0; i < drives.size(); ++i) {
        const auto& folder = drives[i];
        if (!folder || !within(cwd, *folder)) continue;
        if (!best || folder->size() > best->folder.size()) best = Drive{static_cast<char>('A' + i), *folder};
    }
    return best;
}

std::vector<std::string> split_components(std::string_view path) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        if (c == '\\' || c == '/') {
            if (!part.empty()) parts.push_back(std::move(part));
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(std::move(part));
    return parts;
}

bool same_ignoring_case(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
    });
}

std::string joined(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// The entry of `folder` that `name` means, or nothing when none matches.
std::optional<std::string> find_entry(const std::string& folder, const std::string& name) {
    struct stat info {};
    if (lstat(joined(folder, name).c_str(), &info) == 0) return name;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return std::nullopt;
    std::optional<std::string> best;
    while (const dirent* entry = readdir(dir)) {
        std::string_view candidate = entry->d_name;
        if (candidate == "." || candidate == ".." || !same_ignoring_case(candidate, name)) continue;
        if (!best || candidate < *best) best = std::string(candidate);
    }
    closedir(dir);
    return best;
}

bool is_folder(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::optional<std::string> to_host_path(std::string_view dos_name) {
    if (dos_name.empty()) return std::nullopt;
    const DriveTable drives = drive_table();
    const std::string cwd = current_directory();
    const auto here = current_drive(drives, cwd);

    std::string root;       // host folder of the drive meant
    std::string start;      // host folder the components start from
    if (dos_name.size() >= 2 && dos_name[1] == ':' && std::isalpha(static_cast<unsigned char>(dos_name[0]))) {
        const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(dos_name[0])));
        const auto& folder = drives[static_cast<std::size_t>(letter - 'A')];
        if (!folder) return std::nullopt;
        root = *folder;
        start = here && here->letter == letter ? cwd : root;
        dos_name.remove_prefix(2);
    } else {
        root = here ? here->folder : std::string("/");
        start = cwd;
    }
    if (!dos_name.empty() && (dos_name[0] == '\\' || dos_name[0] == '/')) start = root;

    const auto parts = split_components(dos_name);
    if (parts.empty()) return std::nullopt;
    // Most names are written as stored: one look finds the whole path.
    if (std::ranges::none_of(parts, [](const std::string& p) { return p == "." || p == ".."; })) {
        std::string exact = start;
        for (const auto& part : parts) exact = joined(exact, part);
        struct stat info {};
        if (lstat(exact.c_str(), &info) == 0) return exact;
    }
    std::string path = start;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        const bool last = i + 1 == parts.size();
        if (part == ".") continue;
        if (part == "..") {
            if (path != root && within(path, root)) path = path.substr(0, std::max<std::size_t>(path.rfind('/'), 1));
            continue;
        }
        auto entry = find_entry(path, part);
        if (!entry) {
            if (!last) return std::nullopt;
            return joined(path, part);
        }
        path = joined(path, *entry);
        if (!last && !is_folder(path)) return std::nullopt;
    }
    return path;
}

std::string current_dos_directory() {
    const std::string cwd = current_directory();
    const auto here = current_drive(drive_table(), cwd);
    const char letter = here ? here->letter : 'C';
    const std::string& folder = here ? here->folder : std::string("/");
    std::string rest = folder == "/" ? cwd : cwd.substr(folder.size());
    std::string dos = std::string(1, letter) + ":";
    for (char c : rest) dos += c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (dos.size() == 2) dos += '\\';
    return dos;
}

}  // namespace pc

namespace pc {

std::string unresolved_reason(std::string_view dos_name) {
    return dos_name.empty() ? "no file name" : "the path names no folder on this host";
}

}  // namespace pc
