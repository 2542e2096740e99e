#include "command_line.h"
#include "scanner.h"
#include "session.h"

int main(int argc, char** argv) {
    const vx::ProgramInfo info{"gleantor", "Scans the BBS's conferences and their lists into VORNEX.DAT.", true, true, false};
    vx::Options options;
    // Before any file is touched: a mistyped option must not leave an empty VORNEX.DAT.
    if (const int status = vx::parse_arguments(argc, argv, info, options); status >= 0) return status;
    pc::start_program("gleantor", pc::ProgramKind::batch);
    if (options.quiet) pc::write_output_only_on_failure();
    return pc::end_program(vx::scan::locked_run(options.wait_seconds));
}
