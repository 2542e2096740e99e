#include <algorithm>
#include <array>
#include <string>

#include "colour.h"
#include "colour_code.h"
#include "console.h"
#include "data_lock.h"
#include "dos_path.h"
#include "keyboard.h"
#include "screen_runs.h"
#include "session.h"
#include "setup.h"
#include "setup_state.h"
#include "speaker.h"

namespace vx::setup {

namespace {

constexpr pc::Attr frame = pc::attr(white, blue);
constexpr pc::Attr label = pc::attr(light_grey, black);
// The labels end in column 28, so one blank column separates them from the values.
constexpr int value_col = 30;
constexpr int field_size = 40;

constexpr Run form_runs[] = {
    {1, 1, "╔══════════════════════════[ B A S I C    S E T U P ]═════════════════════════╗", frame},
    {1, 2, "║", frame}, {79, 2, "║", frame},
    {1, 3, "║", frame}, {79, 3, "║", frame},
    {1, 4, "║", frame}, {79, 4, "║", frame},
    {1, 5, "║", frame}, {79, 5, "║", frame},
    {1, 6, "║", frame}, {79, 6, "║", frame},
    {1, 7, "║", frame}, {79, 7, "║", frame},
    {1, 8, "║", frame}, {79, 8, "║", frame},
    {1, 9, "║", frame}, {79, 9, "║", frame},
    {1, 10, "║", frame}, {79, 10, "║", frame},
    {1, 11, "║", frame}, {79, 11, "║", frame},
    {1, 12, "║", frame}, {79, 12, "║", frame},
    {1, 13, "║", frame}, {79, 13, "║", frame},
    {1, 14, "║", frame}, {79, 14, "║", frame},
    {1, 15, "║", frame}, {79, 15, "║", frame},
    {1, 16, "║", frame}, {79, 16, "║", frame},
    {1, 17, "║", frame}, {79, 17, "║", frame},
    {1, 18, "║", frame}, {79, 18, "║", frame},
    {1, 19, "║", frame}, {79, 19, "║", frame},
    {1, 20, "║", frame}, {79, 20, "║", frame},
    {1, 21, "║", frame}, {79, 21, "║", frame},
    {1, 22, "║", frame}, {79, 22, "║", frame},
    {1, 23, "║", frame}, {79, 23, "║", frame},
    {1, 24, "╚═════════════════════════════════════════════════════════════════════════════╝", frame},
    {13, 6, "CNAMES.@@@ File:", label},
    {17, 9, "CNFN Output:", label},
    {15, 12, "Your BBS Name:", label},
    {15, 15, "Top %filespec:", label},
    {14, 18, "Page Separator:", label},
    {12, 21, "Bottom %filespec:", label},
};

using Text = char[field_size];

// Ties a screen row to the setting edited there; the member pointer lets loading, editing and
// storing share one table.
struct FormField {
    int row;
    Text ConfigFile::*field;
    int upper;  // letters typed become capitals: paths
};

// The order matters: set_defaults lists its texts by the same index, and each row must match that
// of its label in form_runs.
constexpr FormField form_fields[] = {
    {6, &ConfigFile::CnamesAtLoc, 1}, {9, &ConfigFile::CNFNLoc, 1},  {12, &ConfigFile::BBSName, 0},
    {15, &ConfigFile::TopFile, 1},    {18, &ConfigFile::PageSep, 0}, {21, &ConfigFile::BotFile, 1},
};
constexpr std::size_t field_count = std::size(form_fields);

// A file in the current drive and directory; empty when the directory has no
// name or the path would not fit its field.
std::string beside_here(const std::string& path, const char* name) {
    if (path.empty()) return {};
    std::string file = path;
    // The root directory already ends in a backslash, so "C:\" gives "C:\HEADER.MSG" without a
    // doubled one.
    if (file.back() != '\\') file += '\\';
    file += name;
    // One byte stays free for the terminating zero. A directory of 28 characters plus the
    // backslash and "HEADER.MSG" makes 39 and fits; one of 29 makes 40 and yields an empty
    // setting.
    return file.size() < field_size ? file : std::string();
}

void set_defaults(std::array<Text, field_count>& values) {
    const std::string path = pc::current_dos_directory();
    const std::string defaults[field_count] = {
        "C:\\PCB\\MAIN\\CNAMES.@@@", "C:\\PCB\\GEN\\CNFN", "",
        beside_here(path, "HEADER.MSG"), "@MORE@@CLS@", beside_here(path, "FOOTER.MSG"),
    };
    for (std::size_t i = 0; i < field_count; ++i) set_text(values[i], defaults[i]);
    // The form has no colour fields, so the neutral codes go straight into state.config, while the
    // texts wait in `values` until editing is done.
    for (auto colour : config_colour_fields) std::copy_n(neutral_code, sizeof neutral_code, state.config.*colour);
}

// Defaults only for settings that are not there: a file there that cannot be
// read ends the run. A name that resolves to no file cannot be written either.
void load(std::array<Text, field_count>& values) {
    if (pc::dos_open(state.config_i, "VORNEX.CFG", pc::OpenMode::read, false, pc::Trust::chooses_paths)) {
        read_or_end_run(state.config_i, "VORNEX.CFG", &state.config, sizeof state.config);
        for (std::size_t i = 0; i < field_count; ++i) set_text(values[i], text_of(state.config.*form_fields[i].field));
    } else if (!state.config_i.host_path.empty() && !pc::dos_name_unused("VORNEX.CFG")) {
        throw ReadFailure{"VORNEX.CFG", state.config_i};
    } else {
        set_defaults(values);
    }
    pc::dos_close(state.config_i);
}

void edit_pass(std::array<Text, field_count>& values, int show) {
    for (std::size_t i = 0; i < field_count; ++i) {
        pc::gotoxy(value_col, form_fields[i].row);
        input(values[i], field_size, form_fields[i].upper, show);
    }
}

// The settings that were not saved are the sysop's to know about before going on.
void report_unsaved() {
    state.changes_lost = true;
    color(light_red, black);
    pc::gotoxy(2, 25);
    pc::cputs("Error writing: VORNEX.CFG - press any key");
    pc::sound_tone(1000, 500);
    if (pc::read_key() == 0) pc::read_key();
}

// Written beside the old file and renamed over it, so a failure keeps the old settings.
bool write_settings() {
    if (!pc::dos_open(state.config_o, "VORNEX.CFG", pc::OpenMode::replace)) return false;
    if (pc::dos_write(state.config_o, {reinterpret_cast<const char*>(&state.config), sizeof state.config}))
        return pc::dos_close(state.config_o);
    pc::dos_abandon(state.config_o);
    return false;
}

// A lock lost to another program writes nothing: that one may have saved since.
bool save() {
    if (std::string why; !pc::writer_lock_kept(why)) {
        pc::note_failure(why + "; the settings are not saved");
    } else if (write_settings()) {
        return true;
    } else {
        pc::note_file_failure(state.config_o, "VORNEX.CFG");
    }
    report_unsaved();
    return false;
}

}  // namespace

bool setup() {
    std::array<Text, field_count> values{};
    load(values);
    color(light_grey, black);
    pc::clrscr();
    draw_runs(form_runs);
    edit_pass(values, 1);
    // Goes over the same copies again, so this pass starts from what the first one left; only the
    // `show` flag differs.
    edit_pass(values, 0);
    // From here the new texts are in memory even if the save fails, in which case
    // state.changes_lost is set and false is returned.
    for (std::size_t i = 0; i < field_count; ++i) set_text(state.config.*form_fields[i].field, text_of(values[i]));
    set(state.config.Totals, 1);
    return save();
}

}  // namespace vx::setup
