#pragma once
// The menu generator: VORNEX.CFG and VORNEX.DAT in, the menu display file out.
#include <cstdint>

#include "dos_file.h"
#include "records.h"

namespace vx::gen {

// Program-wide state of one run, zeroed at its start.
extern ConfigFile config;
extern ConfigData data;
extern pc::DosFile config_i, data_i, eesdat;
extern std::int32_t totblt, totdir, totdoor;

// The whole run; returns the exit status.
int vornex_main();

// Writes the whole display file into `eesdat` and closes it; false when a
// write or the close failed, or a read of `data_i` (its `why` then set).
bool mkcnfn();
void lineout();
void prbox();

// Shows the progress screen with the display file's path.
void show_progress_screen();

}  // namespace vx::gen
