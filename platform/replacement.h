#pragma once
// The new file of a whole-file replacement, for dos_file.cpp.
#include <sys/stat.h>

#include <functional>
#include <string>

#include "path_walk.h"

namespace pc::detail {

struct Replacement {
    Place place;            // the file replaced: its name's symbolic links followed to their end
    std::string target;     // its path, for identity
    std::string temp_name;  // the new file's name in place.folder while it has one
    bool unnamed = false;   // O_TMPFILE: the new file has no name until it is complete
    int slot = -1;          // where a handled signal finds temp_name
};

// Why the file `old` at `r.place` may not be replaced (`old` is null when
// there is no such file yet), or empty when it may.
using ReplaceCheck = std::function<std::string(const struct stat* old, const Replacement& r)>;

// Starts the replacement of the file named `name` in `folder`; the
// replacement names everything it makes. Its target is the file the name's
// symbolic links lead to (for root, only links it trusts); its new file is
// made in the target's folder (mode 0666 less the umask), with the owner,
// group and mode of an existing target, and stale new files of interrupted
// runs in that folder are removed first. Returns the new file's descriptor,
// or -1 with `why` set (and `unsafe` when root refused the way there).
int start_replacement(Replacement& r, const Place& entry, Guard guard, const ReplaceCheck& check, std::string& why,
                      bool& unsafe);

// Syncs the new file, closes `fd` and renames the new file over the target.
bool commit_replacement(Replacement& r, int& fd, std::string& why);

// Closes `fd` (when open) and removes the new file: the target stays.
void drop_replacement(Replacement& r, int& fd);

}  // namespace pc::detail
