/*
 * Paints fixed text run by run, so where runs overlap the later one wins.
 */
#include "screen_runs.h"

#include "console.h"
#include "cp437.h"

namespace vx::setup {

void draw_runs(std::span<const Run> runs) {
    for (const Run& run : runs) {
        pc::textattr(run.attr);
        pc::gotoxy(run.col, run.row);
        pc::cputs(pc::utf8_to_cp437(run.utf8));
    }
}

}  // namespace vx::setup
