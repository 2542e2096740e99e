#pragma once
// The new file of a whole-file replacement, for dos_file.cpp.
#include <sys/stat.h>

#include <string>

namespace pc::detail {

struct Replacement {
    std::string target;     // the file replaced: a symbolic link followed to its end
    std::string temp_path;  // the new file's name while it has one
    bool unnamed = false;   // O_TMPFILE: the new file has no name until it is complete
    int slot = -1;          // where a handled signal finds temp_path
};

// The file that `path` names once every symbolic link of its last component is
// followed, with its folder in canonical form.
std::string final_target(const std::string& path);

// Creates the new file beside `r.target` (mode 0666 less the umask); for an
// existing target `old`, with its owner, group and mode. Stale new files of
// interrupted runs in that folder are removed first. -1 with `why` set.
int create_replacement(Replacement& r, const struct stat* old, std::string& why);

// Syncs the new file, closes `fd` and renames the new file over the target.
bool commit_replacement(Replacement& r, int& fd, std::string& why);

// Closes `fd` (when open) and removes the new file: the target stays.
void drop_replacement(Replacement& r, int& fd);

}  // namespace pc::detail
