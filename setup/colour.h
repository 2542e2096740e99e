#pragma once
// How the setup program turns colours into screen attributes and codes.
#include "records.h"

namespace vx::setup {

inline constexpr int blinking = 128;  // added to a foreground for the colour routine

// Sets the text colour of all following output.
void color(int fore, int back);
// Stores the code of a working colour in the field of `state.data` that column 1-7 selects.
void pcbcolor(int coloumn, int forec, int backc);
// Makes the colour that a stored code describes the text colour.
void colorpcb(const ColourCode& clr);

// A colour being chosen with the function keys: `forec` 0-31 (16-31
// blinking), `backc` 0-7; every screen that paints starts at 7 on 0.
struct WorkingColour {
    int forec = 7;
    int backc = 0;
};

// One step of the keys that choose it: down from 0 wraps to 30, not 31;
// up from 31 wraps to 0; the background wraps within 0-7.
void fore_down(WorkingColour& c);
void fore_up(WorkingColour& c);
void back_down(WorkingColour& c);
void back_up(WorkingColour& c);

}  // namespace vx::setup
