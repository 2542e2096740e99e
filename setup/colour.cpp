#include "colour.h"

#include <cstring>

#include "colour_code.h"
#include "console.h"

namespace vx::setup {

ConfigData data{};

void color(int fore, int back) { pc::textattr(colour_attribute(fore, back)); }

void pcbcolor(int coloumn, int forec, int backc) {
    ColourCode code;
    build_code(code, forec, backc);
    if (char* field = column_colour(data, coloumn)) std::memcpy(field, code, sizeof code);
}

void colorpcb(const ColourCode& clr) {
    if (auto attr = code_attribute(clr)) color((*attr & 15) | (*attr & 0x80), *attr >> 4);
}

}  // namespace vx::setup
