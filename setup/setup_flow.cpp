#include <string>
#include <vector>

#include "child.h"
#include "colour.h"
#include "colour_code.h"
#include "console.h"
#include "data_lock.h"
#include "dos_path.h"
#include "session.h"
#include "setup.h"
#include "setup_state.h"
#include "speaker.h"

namespace vx::setup {

namespace {

// Each failed write was shown on its own screen and goes to standard error;
// the closing words claim a finished setup only when every change was saved.
int closing_messages() {
    color(light_grey, black);
    pc::clrscr();
    if (state.changes_lost) {
        pc::out("\nVORNEX is not wholly set up: some changes could not be saved.\n");
    } else if (state.lock_failed) {
        pc::out("\nVORNEX is not wholly set up: VORNEX.LCK could not be locked.\n");
    } else {
        pc::out("\nVORNEX is now set up!\n");
        pc::out("\nYou may now run VORNEX.EXE to generate the CNFN file!\n");
    }
    pc::setcursortype(pc::CursorShape::normal);
    return state.changes_lost || state.lock_failed ? 1 : 0;
}

// Settings that are there but cannot be read are never replaced by a first run's defaults.
int unreadable_settings() {
    pc::note_file_failure(state.config_i, "VORNEX.CFG");
    pc::out("Can't read VORNEX.CFG            Aborting!\n");
    pc::sound_tone(1000, 1000);
    pc::setcursortype(pc::CursorShape::normal);
    return 1;
}

int failed_step(const char* what) {
    pc::clrscr();
    pc::out("\nAn error has occured!\n");
    pc::out(pc::format_text("\nWhile attempting to %s\n", what));
    pc::setcursortype(pc::CursorShape::normal);
    return 1;
}

// Every file is closed as it stands: the records written so far are whole, and
// nothing read after the failure reaches a file.
int unread_file(const ReadFailure& failure) {
    for (pc::DosFile* file : {&state.config_i, &state.config_o, &state.data_i, &state.data_o}) pc::dos_abandon(*file);
    pc::note_file_failure(failure.file, failure.dos_name);
    color(light_grey, black);
    return failed_step(("read: " + failure.dos_name).c_str());
}

// Settings form, scan, conference table; without settings there is nothing to scan.
// The lock is handed on to the scan and back, so that no one gets in between.
int first_run() {
    if (!take_editor_lock()) {
        color(light_grey, black);
        pc::clrscr();
        pc::setcursortype(pc::CursorShape::normal);
        return 1;
    }
    if (!setup()) {
        release_editor_lock();
        color(light_grey, black);
        return failed_step("write: VORNEX.CFG");
    }
    color(light_grey, black);
    pc::clrscr();
    const int status = gleantor();
    const bool still_held = pc::take_writer_lock_back();
    // The scanner's own lines went with its screen: they are said again at the end.
    const std::vector<std::string> said = pc::last_run_messages();
    for (const std::string& line : said) pc::note_failure(line);
    if (status != 0) {
        release_editor_lock();
        const std::string failure = pc::last_run_failure();
        if (status >= 0)
            pc::note_failure("gleantor could not scan (" + failure + ")" +
                             (said.empty() ? ": run gleantor in this folder to see why" : ""));
        else
            pc::note_failure(pc::last_run_started() ? failure : "could not run gleantor: " + failure);
        return failed_step("run: GLEANTOR.EXE");
    }
    if (still_held || take_editor_lock()) configconf();
    release_editor_lock();
    return closing_messages();
}

}  // namespace

int gleantor() {
    const auto handed = pc::writer_lock_for_child();
    return pc::run_program("gleantor", handed ? &*handed : nullptr);
}

namespace {

int setup_run() {
    // Root does not start what would end in running a scan that another user controls.
    if (const std::string refusal = pc::program_refusal("gleantor"); !refusal.empty()) {
        pc::note_failure(refusal);
        return failed_step("run: GLEANTOR.EXE");
    }
    pc::clrscr();
    pc::out("Checking data files...\n");
    state.changes_lost = state.lock_failed = false;
    try {
        if (!pc::dos_open(state.config_i, "VORNEX.CFG", pc::OpenMode::read, false, pc::Trust::chooses_paths)) {
            if (!pc::dos_name_unused("VORNEX.CFG")) return unreadable_settings();
            state.first_run = true;
            return first_run();
        }
        mainmenu();
        return closing_messages();
    } catch (const ReadFailure& failure) {
        return unread_file(failure);
    }
}

}  // namespace

int setup_main() {
    const int status = setup_run();
    note_kept_out();
    return status;
}

}  // namespace vx::setup
