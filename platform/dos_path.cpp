/*
 * Turns a DOS path name into a host path, or into a reason why there is none. Every lookup goes
 * through resolve, which takes the drive table, picks a drive root and a starting folder, and
 * hands the components to walk. The table comes from the environment and is kept in one static
 * state that is rebuilt when the environment's entries differ, while the current directory is
 * asked for anew whenever a name depends on it. Failures travel as text in HostPath, so the path
 * and its reason come from the same lookup.
 */
#include "dos_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <set>
#include <vector>

#include "folder_index.h"
#include "session.h"

extern char** environ;

namespace pc {

namespace {

constexpr std::string_view drive_prefix = "VORNEX_DRIVE_";

struct Drive {
    char letter;
    std::string folder;  // host folder, no trailing '/' except for "/"
};

using DriveTable = std::array<std::optional<std::string>, 26>;

// The drive table of the run, read again only when the environment changed.
struct Drives {
    // Stays false until the first read, so that even an empty environment, which equals an empty
    // list, still gets a table built.
    bool read = false;
    std::vector<const char*> environment;  // the entries it was read from
    DriveTable table;
    std::set<std::string> warned;  // each ignored variable is warned about once a run
};

Drives& drives() {
    static Drives state;
    return state;
}

// within compares the character just after the folder's length with '/', so a stored folder must
// not end in one: "/srv/pcb//" becomes "/srv/pcb". The size test keeps "/" itself from becoming
// empty.
std::string trimmed(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

// Why VORNEX_DRIVE_<suffix>=<folder> maps no drive; empty when it maps one.
std::string ignored_because(std::string_view suffix, std::string_view folder) {
    const std::string name = std::string(drive_prefix) + std::string(suffix);
    // The size test comes first, so an empty suffix, as in "VORNEX_DRIVE_=/x", is refused before
    // suffix[0] is read.
    if (suffix.size() != 1 || !std::isalpha(static_cast<unsigned char>(suffix[0])))
        return name + " ignored: a drive is named by one letter, A to Z";
    if (std::islower(static_cast<unsigned char>(suffix[0])))
        return name + " ignored: drive letters are upper case (set " + std::string(drive_prefix) +
               static_cast<char>(std::toupper(static_cast<unsigned char>(suffix[0]))) + ")";
    if (folder.empty() || folder[0] != '/')
        return name + " ignored: \"" + std::string(folder) + "\" is not an absolute folder path";
    struct stat info {};
    // stat follows symbolic links, so a link to a folder can be mapped; the link's own path is
    // what the table keeps.
    if (stat(std::string(folder).c_str(), &info) != 0)
        return name + " ignored: " + std::string(folder) + ": " + std::strerror(errno);
    if (!S_ISDIR(info.st_mode)) return name + " ignored: " + std::string(folder) + " is not a folder";
    return {};
}

// One pass over the environment: VORNEX_DRIVE_X=/folder maps drive X.
DriveTable read_drive_table() {
    DriveTable table;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        std::string_view text = *entry;
        const auto equals = text.find('=');
        if (!text.starts_with(drive_prefix) || equals == std::string_view::npos) continue;
        const std::string_view suffix = text.substr(drive_prefix.size(), equals - drive_prefix.size());
        const std::string_view folder = text.substr(equals + 1);
        if (const std::string why = ignored_because(suffix, folder); !why.empty()) {
            // The set holds whole messages, not variable names: a rebuilt table stays quiet about
            // an unchanged problem, but a new value that gives another message is reported.
            if (drives().warned.insert(why).second) note_failure(why);
            continue;
        }
        // ignored_because has let through only a single upper-case letter, so the index stays
        // within the 26 slots: 'D' gives 3.
        table[static_cast<std::size_t>(suffix[0] - 'A')] = trimmed(std::string(folder));
    }
    if (!table['C' - 'A']) table['C' - 'A'] = "/";
    return table;
}

// Compares the entry pointers in order, not their text. An added entry is caught inside the loop,
// where i reaches the end of the list; a removed one leaves i short of it at the end.
bool same_environment(const std::vector<const char*>& seen) {
    std::size_t i = 0;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry, ++i)
        if (i == seen.size() || seen[i] != *entry) return false;
    return i == seen.size();
}

// The environment's strings are never changed in place, only replaced, so
// the same entries mean the same variables.
const DriveTable& drive_table() {
    auto& state = drives();
    if (state.read && same_environment(state.environment)) return state.table;
    state.environment.clear();
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) state.environment.push_back(*entry);
    state.table = read_drive_table();
    state.read = true;
    return state.table;
}

// The current directory, asked of the system by every name that depends on
// it, since a chdir can change it at any time.
std::optional<std::string> current_directory(int& error) {
    char buffer[PATH_MAX];
    if (getcwd(buffer, sizeof buffer) != nullptr && buffer[0] == '/') return std::string(buffer);
    // getcwd can succeed with a path that does not start at '/', and errno may then be 0; ENOENT
    // stands in so that the caller has an error to print.
    error = errno != 0 ? errno : ENOENT;
    return std::nullopt;
}

std::string unnamed_directory(int error) {
    // getcwd says ERANGE for a path longer than its buffer, which tells a sysop nothing.
    const bool too_long = error == ERANGE || error == ENAMETOOLONG;
    return std::string("the current directory cannot be named: ") +
           (too_long ? "its path is longer than " + std::to_string(PATH_MAX) + " bytes" : std::strerror(error));
}

// The character after the prefix must be '/', or the paths must be equal: "/srv/pcb2" is not
// within "/srv/pcb". The root is handled apart because it already ends in '/'.
bool within(const std::string& path, const std::string& folder) {
    if (folder == "/") return true;
    return path.starts_with(folder) && (path.size() == folder.size() || path[folder.size()] == '/');
}

// The mapped drive holding the current directory; the deepest folder wins.
std::optional<Drive> current_drive(const DriveTable& table, const std::string& cwd) {
    std::optional<Drive> best;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const auto& folder = table[i];
        if (!folder || !within(cwd, *folder)) continue;
        // Both candidates are prefixes of the same path, so the longer one is the deeper: in
        // "/srv/pcb/main", "/srv/pcb" beats "/". Two drives on the same folder leave the earlier
        // letter in place.
        if (!best || folder->size() > best->folder.size()) best = Drive{static_cast<char>('A' + i), *folder};
    }
    return best;
}

std::vector<std::string> split_components(std::string_view path) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        // Empty components are dropped, so doubled, leading and trailing separators add nothing:
        // "\A\\B\" gives A and B. Whether the name was rooted is lost here, and resolve checks
        // that itself.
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

std::string joined(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

HostPath unresolved(std::string why) { return {std::nullopt, std::move(why)}; }

std::string not_a_folder(const std::string& path, int error) {
    return error == ENOTDIR ? path + " is not a folder" : path + ": " + std::strerror(error);
}

constexpr const char* on_no_drive = "the current directory is on no mapped drive";

// Follows the components from `path`, a folder on the drive rooted at `root`.
// Without a drive, `root` is the current directory, and ".." above it fails.
HostPath walk(const std::string& root, std::string path, const std::vector<std::string>& parts,
                bool on_drive = true) {
    // Most names are written as stored: one look finds the whole path.
    if (std::ranges::none_of(parts, [](const std::string& p) { return p == "." || p == ".."; })) {
        // Names with "." or ".." skip this shortcut, since the host would take ".." through a
        // symbolic link to the link target's parent, while the loop below cuts the path as text.
        // lstat lets a broken link count as found. Any failure falls through to the search by
        // letter case.
        std::string exact = path;
        for (const auto& part : parts) exact = joined(exact, part);
        struct stat info {};
        if (lstat(exact.c_str(), &info) == 0) return {exact, {}};
    }
    bool unchecked = false;  // `path` came from an entry not yet known to be a folder
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        if (part == "." || part == "..") {
            // Cutting off the last component would hide that it was a plain file, so "FILE\..\X"
            // is refused here. A named component needs no such check, because the search in `path`
            // reports a missing folder itself.
            if (unchecked) {
                struct stat info {};
                const bool found = stat(path.c_str(), &info) == 0;
                if (!found || !S_ISDIR(info.st_mode)) return unresolved(not_a_folder(path, found ? ENOTDIR : errno));
            }
            unchecked = false;
            if (part == ".." && path == root && !on_drive) return unresolved(on_no_drive);
            // At the drive's root ".." changes nothing. Elsewhere the last component goes:
            // "/srv/pcb" has its last '/' at 4 and becomes "/srv", while "/srv" has it at 0, and
            // the minimum of 1 keeps "/".
            if (part == ".." && path != root && within(path, root))
                path = path.substr(0, std::max<std::size_t>(path.rfind('/'), 1));
            continue;
        }
        const auto found = detail::find_in_folder(path, part);
        if (!found.folder_exists) return unresolved(not_a_folder(path, found.error));
        const bool last = i + 1 == parts.size();
        if (!found.entry) {
            if (!last) return unresolved("no folder " + part + " in " + path);
            return {joined(path, part), {}};
        }
        // Goes on with the stored spelling rather than the typed one, so the next search and the
        // returned path name the real entry. The last entry is returned without a check that it is
        // a file or a folder.
        path = joined(path, *found.entry);
        unchecked = true;
    }
    return {path, {}};
}

std::string unmapped(char letter) {
    return std::string("drive ") + letter + ": is not mapped (set " + std::string(drive_prefix) + letter + ")";
}

// Four cases: "D:\X" starts at D's root, "D:X" at D's current directory, "\X" at the current
// drive's root and "X" at the current directory. An unmapped letter fails before anything else is
// looked at.
HostPath resolve(std::string_view dos_name) {
    const DriveTable& table = drive_table();
    std::optional<char> letter;
    if (dos_name.size() >= 2 && dos_name[1] == ':' && std::isalpha(static_cast<unsigned char>(dos_name[0]))) {
        letter = static_cast<char>(std::toupper(static_cast<unsigned char>(dos_name[0])));
        dos_name.remove_prefix(2);
        if (!table[static_cast<std::size_t>(*letter - 'A')]) return unresolved(unmapped(*letter));
    }
    const auto parts = split_components(dos_name);
    if (parts.empty()) return unresolved("no file name");
    // A non-empty parts list means that characters are left after the drive prefix, so index 0
    // exists. A bare "C:" or "C:\" has already been refused as having no file name.
    const bool rooted = dos_name[0] == '\\' || dos_name[0] == '/';
    // Handled before the current directory is asked for, so a full name still resolves when that
    // directory cannot be named.
    if (letter && rooted) {
        const std::string& root = *table[static_cast<std::size_t>(*letter - 'A')];
        return walk(root, root, parts);
    }
    int error = 0;
    const auto cwd = current_directory(error);
    if (!cwd) return unresolved(unnamed_directory(error));
    const auto here = current_drive(table, *cwd);
    if (letter) {
        const std::string& root = *table[static_cast<std::size_t>(*letter - 'A')];
        // With the process in D's folder tree, "D:X" starts from the process's directory; for
        // another drive it starts at that drive's root. The root is passed in both cases, as the
        // limit for "..".
        return walk(root, here && here->letter == *letter ? *cwd : root, parts);
    }
    if (!here) {
        // The data files live here, but nothing names the root of this place.
        if (rooted) return unresolved(on_no_drive);
        return walk(*cwd, *cwd, parts, false);
    }
    return walk(here->folder, rooted ? here->folder : *cwd, parts);
}

}  // namespace

std::optional<std::string> to_host_path(std::string_view dos_name) { return resolve(dos_name).host; }

HostPath host_path_of(std::string_view dos_name) { return resolve(dos_name); }

std::string unresolved_reason(std::string_view dos_name) { return resolve(dos_name).why; }

bool dos_name_unused(std::string_view dos_name) {
    const auto host = to_host_path(dos_name);
    struct stat info {};
    // Only ENOENT proves that nothing is there; another error, such as a denied folder, gives
    // false. A name that does not resolve gives false too.
    return host && lstat(host->c_str(), &info) != 0 && errno == ENOENT;
}

std::string current_dos_directory() {
    int error = 0;
    const auto cwd = current_directory(error);
    if (!cwd) return {};
    const auto here = current_drive(drive_table(), *cwd);
    if (!here) return {};
    const std::string& folder = here->folder;
    // The rest must keep its leading '/', which becomes the backslash after the colon:
    // "/srv/pcb/main" on a drive at "/srv/pcb" leaves "/main". For "/" nothing is cut, since its
    // one character is that slash.
    std::string rest = folder == "/" ? *cwd : cwd->substr(folder.size());
    std::string dos = std::string(1, here->letter) + ":";
    for (char c : rest) dos += c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // At the root of a drive mapped below "/", the rest is empty and only "D:" was built, which
    // needs its backslash to name the root.
    if (dos.size() == 2) dos += '\\';
    return dos;
}

namespace detail {

// Clears the list of warnings along with the table, so ignored variables are reported again after
// this call.
void start_lookups() {
    forget_folders();
    drives() = Drives{};
}

}  // namespace detail

}  // namespace pc
