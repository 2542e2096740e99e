#pragma once
// The setup program's state: one of each for the whole run, zeroed at start.
// `data`, the current conference record, lives with the colour routines.
#include "colour.h"
#include "dos_file.h"
#include "records.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace vx::setup {

extern ConfigFile config;
// A write of VORNEX.CFG or VORNEX.DAT failed this run: the run ends with status 1,
// even when a later save went through, as the sysop was told changes were lost.
extern bool changes_lost;
extern pc::DosFile config_i;  // reads VORNEX.CFG
extern pc::DosFile config_o;  // writes VORNEX.CFG
extern pc::DosFile data_i;    // reads VORNEX.DAT while the conference table runs
extern pc::DosFile data_o;    // writes VORNEX.DAT; what it writes data_i reads at once

// Thrown where a read of VORNEX.CFG or VORNEX.DAT fails: the run ends with
// nothing more written, as what would be written was not read.
struct ReadFailure {
    std::string dos_name;
    pc::DosFile file;  // its host path and why
};
// Reads `n` bytes into `buffer`; the count, which is short only at the end of
// the file. A failure throws ReadFailure.
std::size_t read_or_end_run(pc::DosFile& file, std::string_view dos_name, void* buffer, std::size_t n);

}  // namespace vx::setup
