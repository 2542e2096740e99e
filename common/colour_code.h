#pragma once
// Colour codes "@X" + background digit + foreground digit: the two digits read
// as one hex byte are the PC text attribute (bit 7 blink).
#include <cstdint>
#include <optional>

#include "attr.h"
#include "records.h"

namespace vx {

using pc::Colour;
using enum pc::Colour;

inline constexpr char neutral_code[5] = {'@', 'X', '0', '7', '\0'};

// The code of a working colour: `forec` 0-31 (16-31 blinking), `backc` 0-7.
void build_code(ColourCode& code, int forec, int backc);

// The attribute a stored code describes, or nothing when the field does not
// begin with "@X". Looks at the first four bytes only.
std::optional<pc::Attr> code_attribute(const ColourCode& code);

// The attribute the colour routine makes of `fore` (0-15, +128 blinking) and `back`.
constexpr pc::Attr colour_attribute(int fore, int back) {
    return pc::attr(static_cast<Colour>(fore & 15), static_cast<Colour>(back & 7), (fore & 128) != 0);
}

// The colour field of a conference that table column 1-7 selects, or nullptr.
char* column_colour(ConfigData& data, int column);

}  // namespace vx
