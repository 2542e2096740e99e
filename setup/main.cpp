#include "command_line.h"
#include "session.h"
#include "setup.h"

int main(int argc, char** argv) {
    const vx::ProgramInfo info{"vornex-setup",
                               "Sets up VORNEX on the screen: the basic settings, the conferences' texts and\n"
                               "colours, and the boxes' colours; on first use it scans the BBS.",
                               false};
    vx::Options options;
    if (const int status = vx::parse_arguments(argc, argv, info, options); status >= 0) return status;
    pc::start_program("vornex-setup");
    // Every step waits for keys: without a terminal there is no one to press them.
    if (!pc::has_terminal()) {
        pc::note_failure("needs a terminal of at least 80 x 25, in the foreground");
        return pc::end_program(1);
    }
    return pc::end_program(vx::setup::setup_main());
}
