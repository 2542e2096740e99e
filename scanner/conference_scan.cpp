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

ConfigFile config;
ConfigData data;
CNamesAtRecord cnames;
pc::DosFile config_i, data_i, data_o, file_cnames;
std::int32_t totbul, totdir, totdoor;
SeenLists seen;
std::string failed_read;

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

void reset_state() {
    config = ConfigFile{};
    data = ConfigData{};
    cnames = CNamesAtRecord{};
    // A run that failed left its files open.
    for (pc::DosFile* file : {&config_i, &data_i, &data_o, &file_cnames}) pc::dos_abandon(*file);
    totbul = totdir = totdoor = 0;
    seen = SeenLists{};
    failed_read.clear();
}

void new_record() {
    data = ConfigData{};
    for (char* field : {data.NumberColor, data.NameColor, data.DescColor, data.NetColor, data.BltColor,
                        data.DirColor, data.DoorColor})
        std::memcpy(field, neutral_code, sizeof neutral_code);
}

void show_count(int col, std::int32_t count, std::int32_t total) {
    pc::textattr(table_text);
    pc::gotoxy(col, 5);
    pc::cprintf("%3i", count);
    pc::gotoxy(col, 7);
    pc::cprintf("%3i", total);
}

// Scans conference x; false when a file could not be read (`failed_read`
// names it) or VORNEX.DAT could not take its record. The record is written
// only once everything in it was read.
bool scan_conference(std::int32_t x, bool init) {
    const std::uint64_t record_offset = static_cast<std::uint64_t>(x) * sizeof(ConfigData);
    bool stored = false;
    if (init) {
        pc::dos_seek(data_i, record_offset);
        const pc::ReadResult got = pc::dos_read(data_i, &data, sizeof data);
        if (got.failed()) {
            pc::note_file_failure(data_i, "VORNEX.DAT");
            failed_read = "VORNEX.DAT";
            return false;
        }
        stored = got.num_bytes == sizeof data;
    }
    if (!stored) new_record();

    pc::textattr(table_text);
    pc::gotoxy(3, 5);
    pc::cprintf("%3i", x);
    pc::gotoxy(15, 5);
    pc::cprintf("%-14s", std::string(text_of(cnames.ConfName)).c_str());

    const std::int16_t numbullet = rdblt(text_of(cnames.BltNameLoc));
    totbul += numbullet;
    show_count(44, numbullet, totbul);
    const std::int16_t numdir = rddir(text_of(cnames.DirNameLoc));
    totdir += numdir;
    show_count(56, numdir, totdir);
    const std::int16_t numdoor = rddor(text_of(cnames.DrsFile));
    totdoor += numdoor;
    show_count(68, numdoor, totdoor);
    if (!failed_read.empty()) return false;

    set_text(data.ConfName, text_of(cnames.ConfName));
    set(data.ConfNum, x);
    set(data.TotBlt, numbullet);
    set(data.TotDir, numdir);
    set(data.TotDor, numdoor);
    pc::dos_seek(data_o, record_offset);
    return pc::dos_write(data_o, {reinterpret_cast<const char*>(&data), sizeof data});
}

}  // namespace

bool gleantor() {
    reset_state();
    show_progress_screen();

    const bool have_config = pc::dos_open(config_i, "VORNEX.CFG", pc::OpenMode::read);
    const bool init = pc::dos_open(data_i, "VORNEX.DAT", pc::OpenMode::read);
    const bool had_data = !pc::dos_name_unused("VORNEX.DAT");
    const bool have_data = pc::dos_open(data_o, "VORNEX.DAT", pc::OpenMode::create_keep);
    if (!have_config) return fail("\nError reading: VORNEX.DAT or VORNEX.CFG\n", config_i, "VORNEX.CFG");
    if (!have_data) return fail("\nError writing: VORNEX.DAT\n", data_o, "VORNEX.DAT");
    // Records that are there but cannot be opened would be taken for none, and
    // the sysop's texts and colours written over.
    if (!init && had_data)
        return fail("\nError reading: VORNEX.DAT or VORNEX.CFG\n", data_i, "VORNEX.DAT");

    const pc::ReadResult settings = pc::dos_read(config_i, &config, settings_read);
    if (settings.failed()) return fail("\nError reading: VORNEX.DAT or VORNEX.CFG\n", config_i, "VORNEX.CFG");
    const std::string short_note = short_settings_note(settings.num_bytes, settings_read);
    if (!short_note.empty()) pc::note_failure(short_note);
    pc::dos_close(config_i);

    const std::string path(text_of(config.CnamesAtLoc));
    if (!pc::dos_open(file_cnames, path, pc::OpenMode::read))
        return fail("\nError reading: " + path + "\n", file_cnames, path);
    Int16LE length_field{};
    const pc::ReadResult length_read = pc::dos_read(file_cnames, &length_field, sizeof length_field);
    if (length_read.failed()) return fail("\nError reading: " + path + "\n", file_cnames, path);
    const bool have_length = length_read.num_bytes == sizeof length_field;
    const std::int64_t rec_length = get(length_field);
    // Without a positive record length every record would lie at the same place.
    if (have_length && rec_length <= 0) {
        file_cnames.why = "its record length (its first two bytes) is " + std::to_string(rec_length);
        return fail("\nError reading: " + path + "\n", file_cnames, path);
    }

    pc::textattr(pc::attr(pc::white, pc::blue));
    pc::gotoxy(18, 2);
    pc::cputs(path);

    bool written = true;
    for (std::int32_t x = 0; have_length && written && x < std::numeric_limits<std::int32_t>::max(); ++x) {
        pc::dos_seek(file_cnames, 2 + static_cast<std::uint64_t>(x) * static_cast<std::uint64_t>(rec_length));
        const pc::ReadResult got = pc::dos_read(file_cnames, &cnames, sizeof cnames);
        if (got.failed()) {
            pc::note_file_failure(file_cnames, path);
            failed_read = path;
        }
        if (got.failed() || got.num_bytes != sizeof cnames) break;
        written = scan_conference(x, init);
    }
    pc::dos_close(file_cnames);
    pc::dos_close(data_i);
    // The records before a failed read are whole and stay written.
    written = pc::dos_close(data_o) && (written || !failed_read.empty());
    if (!written) return fail("\nError writing: VORNEX.DAT\n", data_o, "VORNEX.DAT");
    if (!failed_read.empty()) {
        pc::out("\nError reading: " + failed_read + "\n");
        pc::sound_tone(1000, 500);
        return false;
    }
    return true;
}

int gleantor_main() {
    pc::clrscr();
    pc::setcursortype(pc::CursorShape::hidden);
    if (gleantor()) {
        pc::gotoxy(1, 23);
        pc::textattr(pc::attr(pc::light_grey, pc::black));
        pc::setcursortype(pc::CursorShape::normal);
        return 0;
    }
    pc::out("\nAn error has occured!\n");
    pc::setcursortype(pc::CursorShape::normal);
    return 1;
}

}  // namespace vx::scan
