#include <string>
#include <string_view>

#include "console.h"
#include "session.h"
#include "settings_file.h"
#include "generator.h"
#include "speaker.h"

namespace vx::gen {

ConfigFile config;
ConfigData data;
pc::DosFile config_i, data_i, eesdat;
std::int32_t totblt, totdir, totdoor;

namespace {

// The BBS's conference definitions and the menu's own top and bottom files stay
// open while the menu is written, so that a display-file path naming one of
// them is refused as one naming VORNEX.DAT would be.
pc::DosFile guards[3];

int fail(const std::string& message) {
    pc::out(message);
    pc::sound_tone(1000, 1000);
    return 1;
}

// The message on the screen, and on standard error where and why.
int fail(const std::string& message, const pc::DosFile& file, std::string_view dos_name) {
    pc::note_file_failure(file, dos_name);
    return fail(message);
}

void reset_state() {
    config = ConfigFile{};
    data = ConfigData{};
    // A run that failed left its files open.
    for (pc::DosFile* file : {&config_i, &data_i, &eesdat}) pc::dos_abandon(*file);
    for (pc::DosFile& guard : guards) pc::dos_abandon(guard);
    totblt = totdir = totdoor = 0;
}

}  // namespace

int vornex_main() {
    reset_state();
    pc::clrscr();
    pc::out("Checking data files...\n");
    if (!pc::dos_open(data_i, "VORNEX.DAT", pc::OpenMode::read))
        return fail("Can't open/find VORNEX.DAT            Aborting!\n", data_i, "VORNEX.DAT");
    if (!pc::dos_open(config_i, "VORNEX.CFG", pc::OpenMode::read))
        return fail("Can't open/find VORNEX.CFG            Aborting!\n", config_i, "VORNEX.CFG");
    // A short file fills the leading fields; the rest stay empty.
    const pc::ReadResult settings = pc::dos_read(config_i, &config, sizeof config);
    if (settings.failed()) return fail("Can't read VORNEX.CFG            Aborting!\n", config_i, "VORNEX.CFG");
    const std::string short_note = short_settings_note(settings.num_bytes, sizeof config);
    if (!short_note.empty()) pc::note_failure(short_note);

    const std::string_view guarded[] = {text_of(config.CnamesAtLoc), text_of(config.TopFile), text_of(config.BotFile)};
    for (std::size_t i = 0; i < std::size(guards); ++i) pc::dos_open(guards[i], guarded[i], pc::OpenMode::read);
    const std::string path(text_of(config.CNFNLoc));
    // The new file is written beside the old one, which stays until it is complete.
    if (!pc::dos_open(eesdat, path, pc::OpenMode::replace, true))
        return fail("\nError creating: " + path + "\n", eesdat, path);

    show_progress_screen();
    if (!mkcnfn()) {
        if (!data_i.why.empty()) return fail("\nError reading: VORNEX.DAT\n", data_i, "VORNEX.DAT");
        return fail("\nError writing: " + path + "\n", eesdat, path);
    }

    pc::textattr(pc::attr(pc::light_red, pc::black));
    pc::gotoxy(1, 24);
    pc::cputs("All Done!");
    pc::setcursortype(pc::CursorShape::normal);
    pc::dos_close(data_i);
    pc::dos_close(config_i);
    for (pc::DosFile& guard : guards) pc::dos_close(guard);
    return 0;
}

}  // namespace vx::gen
