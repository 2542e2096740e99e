#include <string>
#include <string_view>

#include "console.h"
#include "session.h"
#include "settings_file.h"
#include "generator.h"
#include "speaker.h"

namespace vx::gen {

State state;

namespace {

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
    // A run that failed left its files open.
    for (pc::DosFile* file : {&state.config_i, &state.data_i, &state.eesdat}) pc::dos_abandon(*file);
    // The files are let go before the assignment below replaces the objects that hold them.
    for (pc::DosFile& guard : state.guards) pc::dos_abandon(guard);
    state = State{};
}

// VORNEX.CFG open, or `missing`, the open that found it missing, in its place.
bool open_settings(const pc::DosFile* missing) {
    if (missing == nullptr)
        return pc::dos_open(state.config_i, "VORNEX.CFG", pc::OpenMode::read, false, pc::Trust::chooses_paths);
    state.config_i = *missing;
    return false;
}

int run(const pc::DosFile* missing_settings) {
    reset_state();
    pc::clrscr();
    pc::out("Checking data files...\n");
    if (!pc::dos_open(state.data_i, "VORNEX.DAT", pc::OpenMode::read))
        return fail("Can't open/find VORNEX.DAT            Aborting!\n", state.data_i, "VORNEX.DAT");
    if (!open_settings(missing_settings))
        return fail("Can't open/find VORNEX.CFG            Aborting!\n", state.config_i, "VORNEX.CFG");
    // A short file fills the leading fields; the rest stay empty.
    const pc::ReadResult settings = pc::dos_read(state.config_i, &state.config, sizeof state.config);
    if (settings.failed()) return fail("Can't read VORNEX.CFG            Aborting!\n", state.config_i, "VORNEX.CFG");
    const std::string short_note = short_settings_note(settings.num_bytes, sizeof state.config);
    if (!short_note.empty()) pc::note_failure(short_note);

    const std::string_view guarded[] = {text_of(state.config.CnamesAtLoc), text_of(state.config.TopFile),
                                        text_of(state.config.BotFile)};
    for (std::size_t i = 0; i < std::size(state.guards); ++i) pc::dos_open(state.guards[i], guarded[i], pc::OpenMode::read);
    const std::string path(text_of(state.config.CNFNLoc));
    // The new file is written beside the old one, which stays until it is complete.
    if (!pc::dos_open(state.eesdat, path, pc::OpenMode::replace, true))
        return fail("\nError creating: " + path + "\n", state.eesdat, path);

    show_progress_screen();
    if (!mkcnfn()) {
        if (!state.data_i.why.empty()) return fail("\nError reading: VORNEX.DAT\n", state.data_i, "VORNEX.DAT");
        return fail("\nError writing: " + path + "\n", state.eesdat, path);
    }

    pc::textattr(pc::attr(pc::light_red, pc::black));
    pc::gotoxy(1, 24);
    pc::cputs("All Done!");
    pc::setcursortype(pc::CursorShape::normal);
    pc::dos_close(state.data_i);
    pc::dos_close(state.config_i);
    for (pc::DosFile& guard : state.guards) pc::dos_close(guard);
    return 0;
}

}  // namespace

int vornex_main() { return run(nullptr); }

int vornex_main(const pc::DosFile& settings) { return run(&settings); }

}  // namespace vx::gen
