#pragma once
// The file layer's one way to a path: from "/", a component at a time, each
// folder held open so that what was looked at is what is used. Run as root,
// the walk also refuses whatever another user controls on the way.
// The platform's own files use it; the programs never see it.
#include <sys/stat.h>

#include <memory>
#include <string>

namespace pc::detail {

// A folder the walk reached, held by a descriptor (O_PATH): every open,
// rename and removal in it goes through `fd`, never through its name again.
struct OpenFolder {
    int fd = -1;
    std::string path;       // the host path the walk took to it, for messages and identity
    bool may_hold = true;   // root may use a file held here (false: a sticky folder, safe only on the way)
    struct stat info {};    // as the walk found it: its identity, owner and mode
    OpenFolder() = default;
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;
    ~OpenFolder();
};
using Folder = std::shared_ptr<const OpenFolder>;

// Whether this run checks what it walks through: it runs as root, for whom a
// folder or link that another user controls could lead anywhere on the system.
bool guards_paths();

// An entry the walk settled on: a folder, and a name in it that is no
// symbolic link (or names nothing yet).
struct Place {
    Folder folder;
    std::string name;
    std::string why;       // why there is none; empty when `folder` is set
    int error = 0;         // the system's reason, when it gave one
    bool unsafe = false;   // refused: another user controls something on the way
    std::string path() const;  // the folder's path and the name, for identity
};

// How far a walk is checked: not at all (a file the user named himself), or
// as root's rule asks when guards_paths().
enum class Guard { none, root };

// The folder at the absolute host path `path`; a link on the way is followed
// (for root, only its own, in a safe folder). Cached while the name still
// leads to the same folder.
Place open_folder(const std::string& path, Guard guard);

// The folder walked before as `path`, while the name still leads to it; none otherwise.
Folder walked_folder(const std::string& path, Guard guard);
// Keeps `folder` as the one `path` leads to, for walked_folder and open_folder.
void keep_folder(const std::string& path, Guard guard, const Folder& folder);

// The entry `name` of `folder` stepped into as a folder, following its links.
Place step_into(const Folder& folder, const std::string& name, Guard guard);

// `name` in `folder` with every symbolic link of it followed: the place of the
// file it means. For root, the folder that holds that file must be one that
// no other user controls.
Place settle(Folder folder, std::string name, Guard guard);

// The whole host path: its folder walked, its last component settled (or,
// with `settle_last` false, left as written for an open to follow).
Place walk_host_path(const std::string& path, Guard guard, bool settle_last = true);

// Why root does not use a file that `place`'s folder holds (a sticky folder,
// safe only on the way to another); empty when it may.
std::string foreign_holder(const Place& place, Guard guard);

// Why root does not use a file it opened (`fd`, at `path`) whose contents
// choose other paths (the settings, the conference list, a display file's
// "%" lines): it must be root's and written by root alone. Empty when it may
// be used, and always for anyone else.
std::string foreign_contents(const std::string& path, const struct stat& info, int fd);

// Forgets every folder held so far, for a new run on the test bench.
void forget_walked_folders();

}  // namespace pc::detail
