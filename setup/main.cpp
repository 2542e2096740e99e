#include <new>
#include <string>

#include "command_line.h"
#include "session.h"
#include "setup.h"

namespace {

// A full-size terminal of a type this machine cannot draw on is told apart
// from no terminal at all, so that the sysop knows what to change.
std::string no_terminal_message(pc::NoTerminal why, const std::string& type) {
    const std::string quoted = "\"" + type + "\"";
    switch (why) {
    case pc::NoTerminal::type_unset:
        return "TERM is empty or not set, so the terminal cannot be drawn on; set it to the terminal's type, such as "
               "xterm-256color";
    case pc::NoTerminal::type_unknown:
        return "the terminal type " + quoted +
               " is unknown here (no terminfo entry); set TERM to one this machine knows, such as xterm-256color";
    case pc::NoTerminal::type_unusable:
        return "the terminal type " + quoted +
               " cannot show a full screen; set TERM to one that can, such as xterm-256color";
    default:
        return "needs a terminal of at least 80 x 25, in the foreground";
    }
}

}  // namespace

int main(int argc, char** argv) {
    const vx::ProgramInfo info{"vornex-setup",
                               "Sets up VORNEX on the screen: the basic settings, the conferences' texts and\n"
                               "colours, and the boxes' colours; on first use it scans the BBS.",
                               false, false, true};
    vx::Options options;
    if (const int status = vx::parse_arguments(argc, argv, info, options); status >= 0) return status;
    pc::want_mouse(options.mouse);
    // The table and forms are no output of the run; its closing lines are.
    pc::want_own_screen(true);
    pc::start_program("vornex-setup");
    // Every step waits for keys: without a terminal there is no one to press them.
    if (!pc::has_terminal()) {
        pc::note_failure(no_terminal_message(pc::why_no_terminal(), pc::terminal_type()));
        return pc::end_program(1);
    }
    try {
        return pc::end_program(vx::setup::setup_main());
    } catch (const std::bad_alloc&) {
        pc::end_run_out_of_memory();
    }
}
