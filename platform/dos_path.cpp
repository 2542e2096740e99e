/*
 * Turns a DOS name into an open host folder plus the name of an entry in it, with the host path
 * for messages. A lookup starts in resolve, which takes the starting folder from the drive table,
 * the current directory and the form of the name. It hands the components to walk, which descends
 * folder by folder until last_in or folder_itself settles the result. Failure travels back as a
 * Located whose place has no folder, only a reason. The drive table is kept between calls and
 * rebuilt when the environment differs; start_lookups drops it together with the folder caches.
 */
#include "dos_path.h"

#include <fcntl.h>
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

#include "dos_place.h"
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
    // Tells a table never read from one read in an empty environment. Without it the empty list
    // would match an empty environment, and a table without C: would be handed out.
    bool read = false;
    // Only the pointers are compared, never the text behind them, so an entry that has since been
    // freed does no harm here.
    std::vector<const char*> environment;  // the entries it was read from
    DriveTable table;
    // Holds whole messages, so a variable that is later set to a differently wrong folder is
    // warned about again.
    std::set<std::string> warned;  // each ignored variable is warned about once a run
};

Drives& drives() {
    static Drives state;
    return state;
}

// "/srv/pcb//" becomes "/srv/pcb", while "/" keeps its one character. within and joined count on
// this form: a trailing slash would make the boundary test in within look one character too far.
std::string trimmed(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

// Why VORNEX_DRIVE_<suffix>=<folder> maps no drive; empty when it maps one.
std::string ignored_because(std::string_view suffix, std::string_view folder) {
    const std::string name = std::string(drive_prefix) + std::string(suffix);
    if (suffix.size() != 1 || !std::isalpha(static_cast<unsigned char>(suffix[0])))
        return name + " ignored: a drive is named by one letter, A to Z";
    if (std::islower(static_cast<unsigned char>(suffix[0])))
        return name + " ignored: drive letters are upper case (set " + std::string(drive_prefix) +
               static_cast<char>(std::toupper(static_cast<unsigned char>(suffix[0]))) + ")";
    if (folder.empty() || folder[0] != '/')
        return name + " ignored: \"" + std::string(folder) + "\" is not an absolute folder path";
    struct stat info {};
    // stat follows links, so a symbolic link to a folder can serve as a drive.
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
        // The prefix holds no '=', so `equals` lies at or after its end and the subtraction cannot
        // wrap. "VORNEX_DRIVE_D=/srv/pcb" gives the suffix "D" and the folder "/srv/pcb".
        const std::string_view suffix = text.substr(drive_prefix.size(), equals - drive_prefix.size());
        const std::string_view folder = text.substr(equals + 1);
        if (const std::string why = ignored_because(suffix, folder); !why.empty()) {
            if (drives().warned.insert(why).second) note_failure(why);
            continue;
        }
        // The index relies on ignored_because having refused whatever is not a single upper-case
        // letter: 'D' gives 3. Of two entries for one drive, the later wins.
        table[static_cast<std::size_t>(suffix[0] - 'A')] = trimmed(std::string(folder));
    }
    // Done after the pass, so a valid variable for C: takes precedence, and an ignored one still
    // leaves C: at the host root.
    if (!table['C' - 'A']) table['C' - 'A'] = "/";
    return table;
}

// Compares entry by entry in order. The size is tested before the index, so an added entry ends
// the loop instead of reading past `seen`; the last line catches a removed one.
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
    // The reference is to the stored table, so its contents last only until a call that finds the
    // environment changed, or start_lookups, replaces them.
    return state.table;
}

// The current directory, asked of the system by every name that depends on
// it, since a chdir can change it at any time.
std::optional<std::string> current_directory(int& error) {
    char buffer[PATH_MAX];
    // Linux can return a path starting with "(unreachable)" when the directory lies outside the
    // process's root. The test for '/' turns that down, as it is no absolute path.
    if (getcwd(buffer, sizeof buffer) != nullptr && buffer[0] == '/') return std::string(buffer);
    // A path turned down by the '/' test comes from a getcwd that succeeded and set no errno, so
    // ENOENT stands in when errno is 0.
    error = errno != 0 ? errno : ENOENT;
    return std::nullopt;
}

std::string unnamed_directory(int error) {
    // getcwd says ERANGE for a path longer than its buffer, which tells a sysop nothing.
    const bool too_long = error == ERANGE || error == ENAMETOOLONG;
    return std::string("the current directory cannot be named: ") +
           (too_long ? "its path is longer than " + std::to_string(PATH_MAX) + " bytes" : std::strerror(error));
}

// Matches whole components: "/srv/pcb2" is not within "/srv/pcb", as the character at index 8 is
// '2' and not '/'. The root needs its own case because its slash is already part of the prefix.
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
        // Folders that hold the same directory are prefixes of one another, so the longer is the
        // deeper: with C: at "/" and D: at "/srv/pcb", "/srv/pcb/MAIN" is on D:. The strict
        // comparison gives a folder mapped twice to the earlier letter.
        if (!best || folder->size() > best->folder.size()) best = Drive{static_cast<char>('A' + i), *folder};
    }
    return best;
}

// Empty components vanish, so "\MAIN\\FILE" gives MAIN and FILE. The leading separator is lost
// with them, which is why resolve looks at the name itself to tell whether it is rooted.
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

std::string joined(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// Works on the text alone: "/srv/pcb" gives "/srv", and both "/srv" and "/" give "/".
std::string parent_of(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

using detail::Located;
using detail::Place;
constexpr detail::Guard guarded = detail::Guard::root;

Located unresolved(std::string why) {
    Located found;
    found.place.why = std::move(why);
    return found;
}

// Passes the Place on whole, so its `unsafe` mark reaches the caller along with the reason;
// unresolved carries a reason only.
Located refused(Place place) {
    Located found;
    found.place = std::move(place);
    return found;
}

std::string not_a_folder(const std::string& path, int error) {
    return error == ENOTDIR ? path + " is not a folder" : path + ": " + std::strerror(error);
}

constexpr const char* on_no_drive = "the current directory is on no mapped drive";

// The last component in `folder`: the entry it means, or as written when none does.
Located last_in(const detail::Folder& folder, std::string path, const std::string& part, bool look_up) {
    Located found;
    found.place.folder = folder;
    found.place.name = part;
    if (look_up) {
        const auto entry = detail::find_in_folder(*folder, part);
        if (!entry.folder_exists) return unresolved(not_a_folder(path, entry.error));
        if (entry.entry) found.place.name = *entry.entry;
    }
    found.host = joined(path, found.place.name);
    return found;
}

// A path that ends in "." or "..": the folder it names, as an entry of its parent.
Located folder_itself(const std::string& path) {
    // The root is an entry of no parent, so it is opened itself and named ".", which still works
    // in calls relative to the folder.
    if (path == "/") {
        Place root = detail::open_folder("/", guarded);
        if (!root.folder) return refused(std::move(root));
        Located found;
        found.place.folder = root.folder;
        found.place.name = ".";
        found.host = "/";
        return found;
    }
    Place parent = detail::open_folder(parent_of(path), guarded);
    if (!parent.folder) return refused(std::move(parent));
    Located found;
    found.place.folder = parent.folder;
    found.place.name = path.substr(path.rfind('/') + 1);
    found.host = path;
    return found;
}

// Follows the components from `path`, a folder on the drive rooted at `root`,
// one folder held open at a time. Without a drive, `root` is the current
// directory, and ".." above it fails.
Located walk(const std::string& root, std::string path, const std::vector<std::string>& parts, bool look_up_last,
             bool on_drive = true) {
    // Most names are written as stored: their folder is walked, and kept, as it is spelled.
    if (std::ranges::none_of(parts, [](const std::string& p) { return p == "." || p == ".."; })) {
        // Built in a copy, since the walk below must start from `path` if this spelling is not
        // found. From "/srv/pcb", the parts MAIN, MSGS, FILE give "/srv/pcb/MAIN/MSGS". `parts`
        // must not be empty because of the back() below; resolve sees to that.
        std::string exact = path;
        for (std::size_t i = 0; i + 1 < parts.size(); ++i) exact = joined(exact, parts[i]);
        if (const detail::Folder folder = detail::walked_folder(exact, guarded))
            return last_in(folder, exact, parts.back(), look_up_last);
    }
    Place at = detail::open_folder(path, guarded);
    if (!at.folder) return at.unsafe ? refused(std::move(at)) : unresolved(not_a_folder(path, ENOTDIR));
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        const bool last = i + 1 == parts.size();
        if (part == "." || part == "..") {
            // Tested before the general case, which would quietly stay at the root, as a mapped
            // drive does.
            if (part == ".." && path == root && !on_drive) return unresolved(on_no_drive);
            // With the root "/srv/pcb" and the path "/srv/pcb/MAIN", one ".." leads to "/srv/pcb"
            // and a second changes nothing. The parent comes from the path's text, so after a
            // linked folder ".." returns to the folder holding the link, not to the parent of its
            // target.
            if (part == ".." && path != root && within(path, root)) {
                path = parent_of(path);
                at = detail::open_folder(path, guarded);
                if (!at.folder) return at.unsafe ? refused(std::move(at)) : unresolved(not_a_folder(path, ENOTDIR));
            }
            if (last) return folder_itself(path);
            continue;
        }
        if (last) {
            // Kept under the name it resolved to: the next name in this folder, so spelled, finds it at once.
            detail::keep_folder(path, guarded, at.folder);
            return last_in(at.folder, path, part, look_up_last);
        }
        auto found = detail::find_in_folder(at.folder, part, guarded);
        if (!found.folder_exists) return unresolved(not_a_folder(path, found.error));
        if (!found.entry) return unresolved("no folder " + part + " in " + path);
        // Takes the stored spelling, so "main" continues as "MAIN" where that is the entry. It is
        // extended before the check below so that the message names the folder that could not be
        // entered.
        path = joined(path, *found.entry);
        Place& next = found.entered;
        if (!next.folder) return next.unsafe ? refused(std::move(next)) : unresolved(not_a_folder(path, next.error));
        at = std::move(next);
    }
    return folder_itself(path);
}

std::string unmapped(char letter) {
    return std::string("drive ") + letter + ": is not mapped (set " + std::string(drive_prefix) + letter + ")";
}

Located resolve(std::string_view dos_name, bool look_up_last) {
    const DriveTable& table = drive_table();
    std::optional<char> letter;
    if (dos_name.size() >= 2 && dos_name[1] == ':' && std::isalpha(static_cast<unsigned char>(dos_name[0]))) {
        letter = static_cast<char>(std::toupper(static_cast<unsigned char>(dos_name[0])));
        dos_name.remove_prefix(2);
        if (!table[static_cast<std::size_t>(*letter - 'A')]) return unresolved(unmapped(*letter));
    }
    const auto parts = split_components(dos_name);
    if (parts.empty()) return unresolved("no file name");
    // Indexing is in range: a name with at least one component is not empty.
    const bool rooted = dos_name[0] == '\\' || dos_name[0] == '/';
    // Needs no current directory, so "D:\FILE" resolves even when that directory cannot be named.
    if (letter && rooted) {
        const std::string& root = *table[static_cast<std::size_t>(*letter - 'A')];
        return walk(root, root, parts, look_up_last);
    }
    int error = 0;
    const auto cwd = current_directory(error);
    if (!cwd) return unresolved(unnamed_directory(error));
    const auto here = current_drive(table, *cwd);
    if (letter) {
        const std::string& root = *table[static_cast<std::size_t>(*letter - 'A')];
        // The current directory counts only for the drive that current_drive chose. With D: at
        // "/srv", E: at "/srv/pcb" and the process in "/srv/pcb/MAIN", "E:FILE" starts in MAIN but
        // "D:FILE" starts in "/srv".
        return walk(root, here && here->letter == *letter ? *cwd : root, parts, look_up_last);
    }
    if (!here) {
        // The data files live here, but nothing names the root of this place.
        if (rooted) return unresolved(on_no_drive);
        return walk(*cwd, *cwd, parts, look_up_last, false);
    }
    return walk(here->folder, rooted ? here->folder : *cwd, parts, look_up_last);
}

HostPath host_path(const Located& found) {
    if (!found.place.folder) return {std::nullopt, found.place.why};
    return {found.host, {}};
}

}  // namespace

std::optional<std::string> to_host_path(std::string_view dos_name) { return host_path(resolve(dos_name, true)).host; }

HostPath host_path_of(std::string_view dos_name) { return host_path(resolve(dos_name, true)); }

std::string unresolved_reason(std::string_view dos_name) { return host_path(resolve(dos_name, true)).why; }

bool dos_name_unused(std::string_view dos_name) {
    const Located found = resolve(dos_name, true);
    struct stat info {};
    // The order matters: errno is read only after fstatat has failed. An error other than ENOENT,
    // such as a refused search of the folder, gives false.
    return found.place.folder &&
           fstatat(found.place.folder->fd, found.place.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 &&
           errno == ENOENT;
}

std::string current_dos_directory() {
    int error = 0;
    const auto cwd = current_directory(error);
    if (!cwd) return {};
    const auto here = current_drive(drive_table(), *cwd);
    if (!here) return {};
    const std::string& folder = here->folder;
    // For a drive at "/srv/pcb", "/srv/pcb/main" leaves "/main", which becomes "D:\MAIN" if the
    // letter is D. A drive at "/" keeps the whole path, as cutting one character would lose the
    // leading slash.
    std::string rest = folder == "/" ? *cwd : cwd->substr(folder.size());
    std::string dos = std::string(1, here->letter) + ":";
    for (char c : rest) dos += c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // In the drive's own folder nothing is left after the cut, and "D:" alone would not name the
    // root.
    if (dos.size() == 2) dos += '\\';
    return dos;
}

namespace detail {

Located locate_dos_name(std::string_view dos_name, bool look_up_last) { return resolve(dos_name, look_up_last); }

// The fresh Drives also forgets which warnings were given, so a variable still ignored is reported
// again at the next lookup.
void start_lookups() {
    forget_folders();
    forget_walked_folders();
    drives() = Drives{};
}

}  // namespace detail

}  // namespace pc
