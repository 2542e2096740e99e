#pragma once
// Symbolic links that root follows when it writes, for dos_file.cpp.
#include <string>

namespace pc::detail {

// Whether links are checked before a write: the process runs as root, for
// whom a link that another user put in a folder they may write would lead
// anywhere on the system.
bool checks_links();

// Why the file at `path` is not to be written through its symbolic links, or
// empty when it may be. Each link on the way to the file is followed only
// when its folder is written by its owner alone, or when the link belongs to
// root or to the folder's owner: those are the sysop's own.
std::string untrusted_link(const std::string& path);

}  // namespace pc::detail
