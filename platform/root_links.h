#pragma once
// Symbolic links that root follows when it writes, for dos_file.cpp.
#include <string>

namespace pc::detail {

// Whether links are checked before a write: the process runs as root, for
// whom a link that another user put in a folder they may write would lead
// anywhere on the system.
bool checks_links();

// The file at the end of `path`'s links, or why it is not to be written
// through them. Each link on the way is followed only when its folder is
// written by its owner alone, or when the link belongs to root or to the
// folder's owner: those are the sysop's own.
struct LinkCheck {
    std::string why;     // empty when the links may be followed
    std::string target;  // in a canonical folder; opened with O_NOFOLLOW, since it was no link when looked at
};

// Each link's owner and target come from one handle on it, so a link swapped
// in between the look and the read is never the one followed.
LinkCheck check_links(const std::string& path);

}  // namespace pc::detail
