/*
 * The colour is reset before the clearing, which fills with the current attribute, and stays so.
 */
#include "colour.h"
#include "colour_code.h"
#include "console.h"
#include "setup.h"

namespace vx::setup {

void message_row(int row, int fore, int back, std::string_view text) {
    pc::gotoxy(1, row);
    color(fore, back);
    pc::cputs(shown_text(text));
    color(light_grey, black);
    pc::clreol();
}

}  // namespace vx::setup
