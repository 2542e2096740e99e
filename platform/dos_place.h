#pragma once
// DOS names resolved to the folder that holds them, for the file layer.
#include <string>
#include <string_view>

#include "path_walk.h"

namespace pc::detail {

struct Located {
    Place place;       // the folder, and the entry the name means there (as written when none does)
    std::string host;  // the host path the name resolves to, links not followed, as messages name it
};

// Resolves `dos_name` as dos_path.h describes, each folder on the way walked
// and, for root, checked. With `look_up_last` false the last component stays
// as written, for an open that tries that spelling first.
Located locate_dos_name(std::string_view dos_name, bool look_up_last = true);

}  // namespace pc::detail
