#include "command_line.h"
#include "generator.h"
#include "session.h"

int main(int argc, char** argv) {
    const vx::ProgramInfo info{"vornex", "Writes the conference menu display file from VORNEX.CFG and VORNEX.DAT.", true, true,
                               false, 60};
    vx::Options options;
    // Before any file is touched: a mistyped option must not regenerate the menu.
    if (const int status = vx::parse_arguments(argc, argv, info, options); status >= 0) return status;
    pc::start_program("vornex", pc::ProgramKind::batch);
    if (options.quiet) pc::write_output_only_on_failure();
    return pc::end_program(vx::gen::locked_run(options.wait_seconds));
}
