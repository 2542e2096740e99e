#include "child.h"
#include "colour.h"
#include "colour_code.h"
#include "console.h"
#include "session.h"
#include "setup.h"
#include "setup_state.h"

namespace vx::setup {

namespace {

int closing_messages() {
    color(light_grey, black);
    pc::clrscr();
    pc::out("\nVORNEX is now set up!\n");
    pc::out("\nYou may now run VORNEX.EXE to generate the CNFN file!\n");
    pc::setcursortype(pc::CursorShape::normal);
    return 0;
}

int failed_step(const char* what) {
    pc::clrscr();
    pc::out("\nAn error has occured!\n");
    pc::out(pc::format_text("\nWhile attempting to %s\n", what));
    pc::setcursortype(pc::CursorShape::normal);
    return 1;
}

// Settings form, scan, conference table; without settings there is nothing to scan.
int first_run() {
    if (!setup()) {
        color(light_grey, black);
        return failed_step("write: VORNEX.CFG");
    }
    color(light_grey, black);
    pc::clrscr();
    if (const int status = gleantor(); status != 0) {
        // The scanner's own report went with its screen; the sysop needs a way back to it.
        pc::note_failure(status < 0 ? "gleantor beside vornex-setup did not start or was stopped"
                                    : "gleantor could not scan: run gleantor in this folder to see why");
        return failed_step("run: GLEANTOR.EXE");
    }
    configconf();
    return closing_messages();
}

}  // namespace

int gleantor() { return pc::run_program("gleantor"); }

int setup_main() {
    pc::clrscr();
    pc::out("Checking data files...\n");
    if (!pc::dos_open(config_i, "VORNEX.CFG", pc::OpenMode::read)) return first_run();
    const bool saved = mainmenu();
    const int status = closing_messages();
    return saved ? status : 1;
}

}  // namespace vx::setup
