#pragma once
// The setup program's state: one instance for the whole run, made fresh at start.
#include "dos_file.h"
#include "records.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vx::setup {

struct State {
    ConfigFile config{};
    // The current conference: the one under the table cursor, and the buffer
    // through which ranges and NetIds are read and written.
    ConfigData data{};
    std::int32_t data_from = -1;  // the record `data` was last read from; -1 for none
    pc::DosFile config_i{};       // reads VORNEX.CFG
    pc::DosFile config_o{};       // writes VORNEX.CFG
    pc::DosFile data_i{};         // reads VORNEX.DAT while the conference table runs
    pc::DosFile data_o{};         // writes VORNEX.DAT; what it writes data_i reads at once
    // 1 while the screen on display ends at the end of the data; PgDn is refused then.
    std::int16_t dataeof = 0;
    bool write_lost = false;  // a write of VORNEX.DAT failed since the last report
    // A passing message stands on row 21, and the key that showed it is still being handled.
    bool message_standing = false;
    bool message_fresh = false;
    // A write of VORNEX.CFG or VORNEX.DAT failed this run: the run ends with status 1,
    // even when a later save went through, as the sysop was told changes were lost.
    bool changes_lost = false;
    // VORNEX.LCK could not be locked this run: nothing was changed then, and the run ends with status 1.
    bool lock_failed = false;
    // VORNEX.CFG as this run left it at the last release; none when unknown.
    std::optional<std::string> left_as{};
    bool first_run = false;  // no VORNEX.CFG at the start: there is no main menu to go back to
    // Why the sysop's last choice touched nothing, for standard error at the
    // end; none once a later choice got the files, as it would no longer hold.
    std::optional<std::string> kept_out{};
};
// The program's one instance.
extern State state;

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
