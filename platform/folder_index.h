#pragma once
// What the DOS name resolver remembers of the folders it listed in this run.
// The platform's own files use it; the programs never see it.
#include <cstddef>
#include <optional>
#include <string>

#include "path_walk.h"

namespace pc::detail {

// How a name stands in a folder.
struct FolderLookup {
    bool folder_exists = false;         // `folder` is still a folder
    int error = 0;                      // errno when it is not
    std::optional<std::string> entry;   // the entry the name means, when one does
    Place entered;                      // with `enter`: that entry walked into as a folder
};

// The entry of `folder` that `name` means: the entry of that exact spelling,
// else the first entry, in byte order, that differs from it only in ASCII
// letter case. A folder is listed, through its descriptor, when first asked
// about and again only after it changed: its modification or change time
// differ, the program changed it (folder_changed), or it had changed so
// recently when it was listed that a later change might not show in its times.
// With `enter`, the entry found is also walked into as a folder, under that
// guard; the folder it led to is kept with the listing and used again while
// the listing stands, since an entry renamed or replaced changes its folder's times.
FolderLookup find_in_folder(const OpenFolder& folder, const std::string& name);
FolderLookup find_in_folder(const Folder& folder, const std::string& name, Guard enter);

// The program created, replaced or renamed a file in `folder`: the next
// lookup there lists the folder again.
void folder_changed(const OpenFolder& folder);

// Forgets every folder listed so far.
void forget_folders();

// A new run on the test bench: forgets the folders, the drive table and the
// warnings about its variables.
void start_lookups();

// How many folder listings this process has made, for tests.
std::size_t folder_listings();

}  // namespace pc::detail
