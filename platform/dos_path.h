#pragma once
// DOS file names on this host.
#include <optional>
#include <string>
#include <string_view>

namespace pc {

// Resolves a DOS path name to the host path of the file it means.
//
// - An optional drive letter and colon, then components split at '\' or '/'.
//   A path that starts at '\' or '/' is rooted on its drive; otherwise it is
//   relative to the current directory of that drive.
// - Drive X: is the host folder named by the environment variable
//   VORNEX_DRIVE_X. C: is the host root when no variable maps it; any other
//   unmapped drive does not exist.
// - The current drive is the mapped drive whose folder holds the current
//   directory (the deepest one); its current directory is the process's own.
//   Any other drive's current directory is its root. "." and ".." work, and
//   ".." stops at the drive's root.
// - Each component names the existing entry of that exact name, else the
//   first entry, in byte order, whose name differs only in ASCII letter case.
//   The last component may name nothing yet: it is then kept as written, so a
//   file created through the result gets the name as written.
//
// Returns nothing for an empty name, an unmapped drive, or a folder on the
// way that does not exist. Whether the result is a file is for the caller.
std::optional<std::string> to_host_path(std::string_view dos_name);

// Why a DOS name resolves to no host path, for the standard-error line
// ("drive D: is not mapped (set VORNEX_DRIVE_D)").
std::string unresolved_reason(std::string_view dos_name);

// The current drive and directory as DOS writes them, "C:\BBS\VORNEX".
std::string current_dos_directory();

}  // namespace pc
