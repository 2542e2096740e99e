/*
 * Translates between the foreground and background numbers the painting screens work with, the
 * codes stored in the records and the console's text attribute.
 */
#include "colour.h"

#include <cstring>

#include "colour_code.h"
#include "console.h"
#include "setup_state.h"

namespace vx::setup {


void color(int fore, int back) { pc::textattr(colour_attribute(fore, back)); }

void pcbcolor(int coloumn, int forec, int backc) {
    ColourCode code;
    build_code(code, forec, backc);
    // A column that has no colour field gives null, and nothing is stored.
    if (char* field = column_colour(state.data, coloumn)) std::memcpy(field, code, sizeof code);
}

void colorpcb(const ColourCode& clr) {
    // Blink is kept apart from the foreground and added back as 128, so a blinking 4 is passed on
    // as 132.
    if (const auto attr = code_attribute(clr)) color(attr->fore() + (attr->blink() ? blinking : 0), attr->back());
}

void fore_down(WorkingColour& c) { c.forec = c.forec == 0 ? 30 : c.forec - 1; }
void fore_up(WorkingColour& c) { c.forec = c.forec == 31 ? 0 : c.forec + 1; }
void back_down(WorkingColour& c) { c.backc = c.backc == 0 ? 7 : c.backc - 1; }
void back_up(WorkingColour& c) { c.backc = c.backc == 7 ? 0 : c.backc + 1; }

}  // namespace vx::setup
