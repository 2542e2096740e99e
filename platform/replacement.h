#pragma once
// The new file of a whole-file replacement, for dos_file.cpp.
#include <sys/stat.h>

#include <functional>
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

// Why the file `old` at `target` may not be replaced (`old` is null when
// there is no such file yet), or empty when it may.
using ReplaceCheck = std::function<std::string(const struct stat* old, const std::string& target)>;

// Starts the replacement of the file `host_path` names; the replacement names
// everything it makes. Its target is the file the name's symbolic links lead
// to (for root, only links it trusts); its new file is made in the target's
// folder (mode 0666 less the umask), with the owner, group and mode of an
// existing target, and stale new files of interrupted runs in that folder are
// removed first. Returns the new file's descriptor, or -1 with `why` set.
int start_replacement(Replacement& r, const std::string& host_path, const ReplaceCheck& check, std::string& why);

// Syncs the new file, closes `fd` and renames the new file over the target.
bool commit_replacement(Replacement& r, int& fd, std::string& why);

// Closes `fd` (when open) and removes the new file: the target stays.
void drop_replacement(Replacement& r, int& fd);

}  // namespace pc::detail
