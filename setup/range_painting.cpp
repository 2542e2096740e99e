#include "conference_table.h"
#include "console.h"
#include "setup.h"
#include "setup_state.h"

namespace vx::setup {

void paintmany(int fg, int bg, int col1) {
    pc::gotoxy(1, 21);
    // The sample shows the colour without its blinking.
    color(fg % 16, bg);
    pc::cputs(" Current Color ");
    const Range range = ask_range("     Paint from Conf#");
    change_range(range, [&](ConfigData&) { pcbcolor(col1, fg, bg); });
}

}  // namespace vx::setup
