#pragma once
// The conference scanner: CNAMES.@@@ and its list files in, VORNEX.DAT out.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

#include "cnames.h"
#include "data_lock.h"
#include "dos_file.h"
#include "records.h"

namespace vx::scan {

// The list files that earlier conferences named, one set per kind of list.
struct SeenLists {
    std::unordered_set<std::string> bulletins, directories, doors;
};

// The state of one run, made fresh at its start.
struct State {
    ConfigFile config{};
    ConfigData data{};       // the record of the conference being scanned
    CNamesAtRecord cnames{};  // its definition
    pc::DosFile config_i, data_i, data_o, file_cnames;
    std::int32_t totbul = 0, totdir = 0, totdoor = 0;
    SeenLists seen;
    // The file whose read failed this run; empty while none has. The scan
    // writes nothing after it.
    std::string failed_read;
    // The first list that root would not open, as another user controls the
    // way to it: counted as empty, and the run ends as failed.
    std::string refused_list;
};
// The program's one instance.
extern State state;

// The whole run; returns the exit status.
int gleantor_main();
// The run of a folder whose VORNEX.CFG did not open (`settings` says why):
// it fails as the whole run would, without opening it again unlocked.
int gleantor_main(const pc::DosFile& settings);
// Closes the files a failed run left open and starts the state afresh.
void reset_state();
// The run holding the writers' lock of the data files, waiting up to
// `wait_seconds` for it; busy_status when another program keeps it. No lock
// file is made in a folder without VORNEX.CFG.
using pc::busy_status;
int locked_run(int wait_seconds);
// The scan itself: true when it ran to the end of CNAMES.@@@. Without
// settings, `missing_settings` is the open that found them missing.
bool gleantor(const pc::DosFile* missing_settings);

// Counts of one conference's lists; 0 for a list an earlier conference named
// and for one that cannot be opened (which is reported on row 15). A list
// that opened but could not be read sets `state.failed_read`.
std::int16_t rdblt(std::string_view bltfile);
std::int16_t rddir(std::string_view dirfile);
std::int16_t rddor(std::string_view doorfile);

// The door count of a text: a piece ends at LF or after 78 characters, and the
// piece that runs into the end of the data does not count.
struct DoorPieces {
    std::int64_t count = 0;
    std::size_t column = 0;  // characters of the current piece so far
};
void count_door_pieces(DoorPieces& pieces, std::string_view text);

void show_progress_screen();

}  // namespace vx::scan
