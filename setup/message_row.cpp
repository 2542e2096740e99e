/*
 * Writes one-line messages at a given row, and keeps a passing one on row 21 until the key after
 * the one that showed it.
 */
#include "colour.h"
#include "colour_code.h"
#include "console.h"
#include "setup.h"
#include "setup_state.h"

namespace vx::setup {

void message_row(int row, int fore, int back, std::string_view text) {
    pc::gotoxy(1, row);
    color(fore, back);
    pc::cputs(shown_text(text));
    color(light_grey, black);
    pc::clreol();
}

void passing_message(int fore, int back, std::string_view text) {
    message_row(21, fore, back, text);
    state.message_standing = state.message_fresh = true;
}

void end_passing_message() {
    // The key that showed the message ends here too, so its call only drops the fresh mark; the
    // next call clears the row, unless a new message has set both flags again.
    if (state.message_fresh) {
        state.message_fresh = false;
    } else if (state.message_standing) {
        state.message_standing = false;
        pc::gotoxy(1, 21);
        color(light_grey, black);
        pc::clreol();
    }
}

}  // namespace vx::setup
