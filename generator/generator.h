#pragma once
// The menu generator: VORNEX.CFG and VORNEX.DAT in, the menu display file out.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "clock.h"
#include "dos_file.h"
#include "records.h"

namespace vx::gen {

// The state of one run, made fresh at its start.
struct State {
    ConfigFile config{};
    ConfigData data{};  // the record being written
    pc::DosFile config_i, data_i, eesdat;
    std::int32_t totblt = 0, totdir = 0, totdoor = 0;
    // The BBS's conference definitions and the menu's own top and bottom files
    // stay open while the menu is written, so that a display-file path naming
    // one of them is refused as one naming VORNEX.DAT would be.
    pc::DosFile guards[3];
};
// The program's one instance.
extern State state;

// The whole run; returns the exit status.
int vornex_main();
// The run of a folder whose VORNEX.CFG did not open (`settings` says why):
// it fails as the whole run would, without opening it again unlocked.
int vornex_main(const pc::DosFile& settings);
// The whole run holding the readers' lock of the data files, waiting up to
// `wait_seconds` for a writer; pc::busy_status when the writer keeps them.
// No lock file is made in a folder without VORNEX.CFG.
int locked_run(int wait_seconds);

// Writes the whole display file into `eesdat` and closes it; false when a
// write or the close failed, or a read of `data_i` (its `why` then set).
bool mkcnfn();

// Where the document's records come from and where its bytes go. The run
// reads `data_i`, writes `eesdat` and shows each number on its progress
// screen; the setup's preview reads its own table and keeps the bytes.
struct MenuRoad {
    // The next record into `into`; fewer bytes than a record at the end.
    std::function<pc::ReadResult(ConfigData& into)> read;
    // False once a write failed; nothing more is written then.
    std::function<bool(std::string_view bytes)> write;
    bool progress = true;
    // The time the title box gives; the clock's when none, so that a document
    // made again in pieces gives the same time in each.
    std::optional<pc::DateTime> made{};
};
// The whole document from `state.config` along `road`; false when a read or a write failed.
bool write_menu(const MenuRoad& road);
// The document that a run would write from `config` and the records `read`
// gives, with line feeds alone: no file is written and no screen touched. A
// read that fails ends the text where it stood.
std::string menu_text(const ConfigFile& config, const std::function<pc::ReadResult(ConfigData& into)>& read);
// The same document handed to `road`'s write as it is made, a block at a
// time; false when a read or a write failed. A write that answers false ends
// it early, with no more records read.
bool write_menu(const ConfigFile& config, const MenuRoad& road);
void lineout();
void prbox();

// Shows the progress screen with the display file's path.
void show_progress_screen();

}  // namespace vx::gen
