#pragma once
// DOS file names on this host.
#include <climits>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pc {

// The longest name worth looking up: the host takes no path longer.
inline constexpr std::size_t longest_name = PATH_MAX;

// Resolves a DOS path name to the host path of the file it means.
//
// - An optional drive letter and colon, then components split at '\' or '/'.
//   A path that starts at '\' or '/' is rooted on its drive; otherwise it is
//   relative to the current directory of that drive.
// - Drive X: is the host folder named by the environment variable
//   VORNEX_DRIVE_X, an absolute path of an existing folder. C: is the host
//   root when no variable maps it; any other unmapped drive does not exist.
//   A VORNEX_DRIVE_ variable that maps nothing (a lower-case letter, a
//   relative or missing folder) is warned about once a run on standard error.
// - The current drive is the mapped drive whose folder holds the current
//   directory (the deepest one); its current directory is the process's own.
//   Any other drive's current directory is its root. "." and ".." work, and
//   ".." stops at the drive's root. A current directory on no drive (C:
//   mapped elsewhere) makes no current drive: a name without a drive still
//   starts there, but one rooted at '\' or going above it with ".." is an
//   error, never a file elsewhere on the host. A current directory that the
//   system cannot name (longer than PATH_MAX) makes every name that depends
//   on it an error; it is never taken for the root.
// - Each component names the existing entry of that exact spelling, else the
//   first entry, in byte order, whose name differs only in ASCII letter case.
//   The last component may name nothing yet: it is then kept as written, so a
//   file created through the result gets the name as written, while a name of
//   another case than an existing file's writes that file.
//
// Cost: a name stored as written takes one look at the file system. Any other
// lists the folders on its way, each at most once a run while it is
// unchanged (a folder changed within the last tick of the file system's clock
// is listed again until its times can show a later change): every later lookup there checks the folder's identity and times
// with one stat, so a change by another process is seen by the next lookup,
// and a file the program creates, replaces or renames through DosFile drops
// its folder's listing at once. The drive table is read again only when the
// environment changed; the current directory is asked of the system by each
// name that depends on it, since a chdir can change it at any time.
//
// Returns nothing for an empty name, an unmapped drive, a folder on the way
// that does not exist, a current directory that cannot be named, or a name
// that needs the current drive's root where there is no current drive. Whether
// the result is a file is for the caller.
std::optional<std::string> to_host_path(std::string_view dos_name);

// Both answers of one lookup: the host path, or why there is none.
struct HostPath {
    std::optional<std::string> host;
    std::string why;  // empty when `host` is set
};
HostPath host_path_of(std::string_view dos_name);

// Why a DOS name resolves to no host path, for the standard-error line:
// "drive D: is not mapped (set VORNEX_DRIVE_D)", "no folder MAIN in /srv/pcb",
// "/srv/pcb/FILE is not a folder", "no file name", "the current directory
// cannot be named: ...", "the current directory is on no mapped drive".
// Empty when the name resolves.
std::string unresolved_reason(std::string_view dos_name);

// True when the DOS name resolves and nothing at all is there, not even a
// broken symbolic link; false when something is, or when that cannot be told.
// A file that exists but cannot be opened is then told from one never made.
bool dos_name_unused(std::string_view dos_name);

// The current drive and directory as DOS writes them, "C:\BBS\VORNEX";
// empty when the current directory cannot be named or is on no drive.
std::string current_dos_directory();

}  // namespace pc
