#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "conference_table.h"
#include "console.h"
#include "data_lock.h"
#include "keyboard.h"
#include "session.h"
#include "setup.h"
#include "setup_state.h"
#include "speaker.h"

namespace vx::setup {

namespace {

std::uint32_t offset_of(std::int32_t number) { return static_cast<std::uint32_t>(number) * sizeof(ConfigData); }

// Record positions are 32 bits: a record that starts past them is none, and
// its position would wrap onto a record near the start of the file.
constexpr std::int32_t last_reachable = UINT32_MAX / sizeof(ConfigData);

std::int32_t number_of(int pg, int rw) { return 10 * static_cast<std::int32_t>(pg) + rw - 1; }

}  // namespace

bool peek_record(std::int32_t number, ConfigData& into) {
    if (number < 0 || number > last_reachable) return false;
    ConfigData record;
    pc::dos_seek(state.data_i, offset_of(number));
    // A remainder shorter than a record at the end of the file is no record.
    if (read_or_end_run(state.data_i, "VORNEX.DAT", &record, sizeof record) != sizeof record) return false;
    into = record;
    return true;
}

bool read_record(std::int32_t number) {
    if (!peek_record(number, state.data)) {
        state.data_from = -1;
        return false;
    }
    state.data_from = number;
    return true;
}

std::int32_t record_count() {
    const std::int64_t size = pc::dos_size(state.data_i);
    if (size < 0) return 0;
    return static_cast<std::int32_t>(std::min<std::int64_t>(size / static_cast<std::int64_t>(sizeof(ConfigData)), last_reachable + 1));
}

bool write_record(std::int32_t number) {
    // `data` goes back only where it was read from: after a read that found no
    // record (the file shrank behind the table) it holds another conference.
    if (number < 0 || number > last_reachable || number != state.data_from) return true;
    // A reader waits until the record is whole; a reader that stalls (a
    // stopped vornex) fails the write instead of freezing the table.
    const pc::ChangeLock change(true, reader_patience);
    if (change.refused) {
        note_refused_write(change.why, "conference " + std::to_string(number));
        return false;
    }
    pc::dos_seek(state.data_o, offset_of(number));
    const std::string_view record(reinterpret_cast<const char*>(&state.data), sizeof state.data);
    if (!pc::dos_write(state.data_o, record)) state.write_lost = true;
    return true;
}

void note_refused_write(const std::string& why, const std::string& what) {
    pc::note_failure(why + "; " + what + " is not saved");
    state.write_lost = state.changes_lost = true;
}

void getconfinfo(int pg, int rw) { read_record(number_of(pg, rw)); }

void putconfinfo(int pg, int rw) {
    const std::int32_t number = number_of(pg, rw);
    // The row shows the record as the file keeps it, not the edit that was not saved.
    if (!write_record(number) && read_record(number)) colline(rw);
}

void report_lost_writes() {
    // A write that fails is also told by the writes after it: the handle keeps
    // the failure, whichever write met it.
    if (!state.write_lost) return;
    state.write_lost = false;
    message_row(21, white, red, " Error writing: VORNEX.DAT  Changes are not saved! ");
    pc::sound_tone(200, 100);
}

// Every lost write of the table ends here too, as the handle keeps its failure to the close.
void report_failed_close() {
    state.changes_lost = true;
    pc::gotoxy(1, 21);
    color(white, red);
    pc::cputs(" Error writing: VORNEX.DAT  Changes are not saved!  Press a key. ");
    color(light_grey, black);
    pc::sound_tone(200, 100);
    if (pc::read_key() == 0) pc::read_key();
}

}  // namespace vx::setup
