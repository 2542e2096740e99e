#pragma once
// The setup program's state: one of each for the whole run, zeroed at start.
// `data`, the current conference record, lives with the colour routines.
#include "colour.h"
#include "dos_file.h"
#include "records.h"

namespace vx::setup {

extern ConfigFile config;
// A write of VORNEX.CFG or VORNEX.DAT failed this run: the run ends with status 1,
// even when a later save went through, as the sysop was told changes were lost.
extern bool changes_lost;
extern pc::DosFile config_i;  // reads VORNEX.CFG
extern pc::DosFile config_o;  // writes VORNEX.CFG
extern pc::DosFile data_i;    // reads VORNEX.DAT while the conference table runs
extern pc::DosFile data_o;    // writes VORNEX.DAT; what it writes data_i reads at once

}  // namespace vx::setup
