#pragma once
// What a VORNEX.CFG too short for the settings a program reads means to the sysop.
#include <cstddef>
#include <string>

namespace vx {

// A file cut short (a full disk, an edit by hand) leaves the settings past its
// end empty, so a later message names an empty path; this line says why.
// Empty when the file held every byte the program reads.
std::string short_settings_note(std::size_t bytes_read, std::size_t bytes_wanted);

}  // namespace vx
