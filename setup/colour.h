#pragma once
// How the setup program turns colours into screen attributes and codes.
#include "records.h"

namespace vx::setup {

// The one conference record the setup program holds: the one under the table cursor.
extern ConfigData data;

// Sets the text colour of all following output.
void color(int fore, int back);
// Stores the code of a working colour in the field of `data` that column 1-7 selects.
void pcbcolor(int coloumn, int forec, int backc);
// Makes the colour that a stored code describes the text colour.
void colorpcb(const ColourCode& clr);

}  // namespace vx::setup
