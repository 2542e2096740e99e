#pragma once
// Colour codes "@X" + background digit + foreground digit: the two digits read
// as one hex byte are the PC text attribute (bit 7 blink).
#include <cstdint>
#include <optional>

#include "records.h"

namespace vx {

// The sixteen PC text colours; a background takes only the first eight.
enum Colour : int {
    black, blue, green, cyan, red, magenta, brown, light_grey,
    dark_grey, light_blue, light_green, light_cyan, light_red, light_magenta, yellow, white,
};

inline constexpr char neutral_code[5] = {'@', 'X', '0', '7', '\0'};

// The code of a working colour: `forec` 0-31 (16-31 blinking), `backc` 0-7.
void build_code(ColourCode& code, int forec, int backc);

// The attribute a stored code describes, or nothing when the field does not
// begin with "@X". Looks at the first four bytes only.
std::optional<std::uint8_t> code_attribute(const ColourCode& code);

// The attribute the colour routine makes of `fore` (0-15, +128 blinking) and `back`.
constexpr std::uint8_t colour_attribute(int fore, int back) {
    return static_cast<std::uint8_t>((fore & 143) | ((back & 7) * 16));
}

// The colour field of a conference that table column 1-7 selects, or nullptr.
char* column_colour(ConfigData& data, int column);

}  // namespace vx
