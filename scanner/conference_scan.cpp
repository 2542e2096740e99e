#include <cstring>
#include <limits>
#include <string>

#include "colour_code.h"
#include "console.h"
#include "dos_path.h"
#include "scanner.h"
#include "session.h"
#include "settings_file.h"
#include "speaker.h"

namespace vx::scan {

State state;

namespace {

constexpr pc::Attr table_text = pc::attr(pc::light_cyan, pc::blue);
// The scanner reads only the six text fields and the two bytes after them.
constexpr std::size_t settings_read = 242;

// The message on the screen, and on standard error where and why.
bool fail(const std::string& message, const pc::DosFile& file, std::string_view dos_name) {
    pc::note_file_failure(file, dos_name);
    pc::out(message);
    pc::sound_tone(1000, 500);
    return false;
}

void new_record() {
    // Clears what the previous conference or a partial read left in the shared record, then gives
    // the seven colour fields the neutral code.
    state.data = ConfigData{};
    for (char* field : {state.data.NumberColor, state.data.NameColor, state.data.DescColor, state.data.NetColor,
                        state.data.BltColor, state.data.DirColor, state.data.DoorColor})
        std::memcpy(field, neutral_code, sizeof neutral_code);
}

void show_count(int col, std::int32_t count, std::int32_t total) {
    pc::textattr(table_text);
    pc::gotoxy(col, 5);
    pc::cprintf("%3i", count);
    pc::gotoxy(col, 7);
    pc::cprintf("%3i", total);
}

// Scans conference x; false when a file could not be read (`state.failed_read`
// names it) or VORNEX.DAT could not take its record. The record is written
// only once everything in it was read.
bool scan_conference(std::int32_t x, bool init) {
    const std::uint64_t record_offset = static_cast<std::uint64_t>(x) * sizeof(ConfigData);
    bool stored = false;
    if (init) {
        pc::dos_seek(state.data_i, record_offset);
        const pc::ReadResult got = pc::dos_read(state.data_i, &state.data, sizeof state.data);
        if (got.failed()) {
            pc::note_file_failure(state.data_i, "VORNEX.DAT");
            state.failed_read = "VORNEX.DAT";
            return false;
        }
        // A short read, as for a conference beyond the records stored so far, counts as no record,
        // and the conference starts from a new one.
        stored = got.num_bytes == sizeof state.data;
    }
    if (!stored) new_record();

    pc::textattr(table_text);
    pc::gotoxy(3, 5);
    pc::cprintf("%3i", x);
    pc::gotoxy(15, 5);
    // Padded to 14 characters so that a short name wipes the end of a longer one shown before it.
    pc::cprintf("%-14s", std::string(text_of(state.cnames.ConfName)).c_str());

    const std::int16_t numbullet = rdblt(text_of(state.cnames.BltNameLoc));
    state.totbul += numbullet;
    show_count(44, numbullet, state.totbul);
    const std::int16_t numdir = rddir(text_of(state.cnames.DirNameLoc));
    state.totdir += numdir;
    show_count(56, numdir, state.totdir);
    const std::int16_t numdoor = rddor(text_of(state.cnames.DrsFile));
    state.totdoor += numdoor;
    show_count(68, numdoor, state.totdoor);
    // The three list readers return counts, not success, so a failure shows only here. Returning
    // now leaves the record already in the file as it was.
    if (!state.failed_read.empty()) return false;

    // Name, number and totals are renewed on every scan, even in a record that was read back from
    // VORNEX.DAT.
    set_text(state.data.ConfName, text_of(state.cnames.ConfName));
    set(state.data.ConfNum, x);
    set(state.data.TotBlt, numbullet);
    set(state.data.TotDir, numdir);
    set(state.data.TotDor, numdoor);
    pc::dos_seek(state.data_o, record_offset);
    return pc::dos_write(state.data_o, {reinterpret_cast<const char*>(&state.data), sizeof state.data});
}

// VORNEX.CFG open, or `missing`, the open that found it missing, in its place.
bool open_settings(const pc::DosFile* missing) {
    if (missing == nullptr)
        return pc::dos_open(state.config_i, "VORNEX.CFG", pc::OpenMode::read, false, pc::Trust::chooses_paths);
    state.config_i = *missing;
    return false;
}

}  // namespace

void reset_state() {
    // A run that failed left its files open.
    for (pc::DosFile* file : {&state.config_i, &state.data_i, &state.data_o, &state.file_cnames}) pc::dos_abandon(*file);
    // Also empties failed_read; a name left from an earlier run would make scan_conference give up
    // on its first conference.
    state = State{};
}

bool gleantor(const pc::DosFile* missing_settings) {
    reset_state();
    show_progress_screen();

    const bool have_config = open_settings(missing_settings);
    // Settings that another user could have written make nothing, not even an empty VORNEX.DAT.
    if (state.config_i.unsafe) return fail("\nError reading: VORNEX.DAT or VORNEX.CFG\n", state.config_i, "VORNEX.CFG");
    const bool init = pc::dos_open(state.data_i, "VORNEX.DAT", pc::OpenMode::read);
    const bool had_data = !pc::dos_name_unused("VORNEX.DAT");
    const bool have_data = pc::dos_open(state.data_o, "VORNEX.DAT", pc::OpenMode::create_keep);
    if (!have_config) return fail("\nError reading: VORNEX.DAT or VORNEX.CFG\n", state.config_i, "VORNEX.CFG");
    if (!have_data) return fail("\nError writing: VORNEX.DAT\n", state.data_o, "VORNEX.DAT");
    // Records that are there but cannot be opened would be taken for none, and
    // the sysop's texts and colours written over.
    if (!init && had_data)
        return fail("\nError reading: VORNEX.DAT or VORNEX.CFG\n", state.data_i, "VORNEX.DAT");

    const pc::ReadResult settings = pc::dos_read(state.config_i, &state.config, settings_read);
    if (settings.failed()) return fail("\nError reading: VORNEX.DAT or VORNEX.CFG\n", state.config_i, "VORNEX.CFG");
    const std::string short_note = short_settings_note(settings.num_bytes, settings_read);
    if (!short_note.empty()) pc::note_failure(short_note);
    pc::dos_close(state.config_i);

    const std::string path(text_of(state.config.CnamesAtLoc));
    if (!pc::dos_open(state.file_cnames, path, pc::OpenMode::read, false, pc::Trust::chooses_paths))
        return fail("\nError reading: " + path + "\n", state.file_cnames, path);
    Int16LE length_field{};
    const pc::ReadResult length_read = pc::dos_read(state.file_cnames, &length_field, sizeof length_field);
    if (length_read.failed()) return fail("\nError reading: " + path + "\n", state.file_cnames, path);
    const bool have_length = length_read.num_bytes == sizeof length_field;
    const std::int64_t rec_length = get(length_field);
    // Without a positive record length every record would lie at the same place.
    if (have_length && rec_length <= 0) {
        state.file_cnames.why = "its record length (its first two bytes) is " + std::to_string(rec_length);
        return fail("\nError reading: " + path + "\n", state.file_cnames, path);
    }

    pc::textattr(pc::attr(pc::white, pc::blue));
    pc::gotoxy(18, 2);
    pc::cputs(path);

    bool written = true;
    for (std::int32_t x = 0; have_length && written && x < std::numeric_limits<std::int32_t>::max(); ++x) {
        pc::dos_seek(state.file_cnames, 2 + static_cast<std::uint64_t>(x) * static_cast<std::uint64_t>(rec_length));
        const pc::ReadResult got = pc::dos_read(state.file_cnames, &state.cnames, sizeof state.cnames);
        if (got.failed()) {
            pc::note_file_failure(state.file_cnames, path);
            state.failed_read = path;
        }
        if (got.failed() || got.num_bytes != sizeof state.cnames) break;
        written = scan_conference(x, init);
    }
    pc::dos_close(state.file_cnames);
    pc::dos_close(state.data_i);
    // The records before a failed read are whole and stay written.
    written = pc::dos_close(state.data_o) && (written || !state.failed_read.empty());
    if (!written) return fail("\nError writing: VORNEX.DAT\n", state.data_o, "VORNEX.DAT");
    if (!state.failed_read.empty()) {
        pc::out("\nError reading: " + state.failed_read + "\n");
        pc::sound_tone(1000, 500);
        return false;
    }
    if (!state.refused_list.empty()) {
        pc::out("\nError opening: " + state.refused_list + "\n");
        pc::sound_tone(1000, 500);
        return false;
    }
    return true;
}

namespace {

int run(const pc::DosFile* missing_settings) {
    pc::clrscr();
    pc::setcursortype(pc::CursorShape::hidden);
    if (gleantor(missing_settings)) {
        pc::gotoxy(1, 23);
        pc::textattr(pc::attr(pc::light_grey, pc::black));
        pc::setcursortype(pc::CursorShape::normal);
        return 0;
    }
    pc::out("\nAn error has occured!\n");
    pc::setcursortype(pc::CursorShape::normal);
    return 1;
}

}  // namespace

int gleantor_main() { return run(nullptr); }

int gleantor_main(const pc::DosFile& settings) { return run(&settings); }

}  // namespace vx::scan
