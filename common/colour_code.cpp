/*
 * Converts working colours to the stored text code and that code back to a text attribute, and
 * finds the code field behind a table column. Blink shares the background digit: 0-7 are steady,
 * 8-F the same eight backgrounds blinking.
 */
#include "colour_code.h"

#include <array>
#include <cstring>

namespace vx {

namespace {

constexpr char hex_digits[] = "0123456789ABCDEF";

Colour background_of(char digit) {
    if (digit >= '0' && digit <= '7') return static_cast<Colour>(digit - '0');
    // Drops the blink part: '9' gives background 1 and 'C' gives 4.
    if (digit == '8' || digit == '9') return static_cast<Colour>(digit - '8');
    if (digit >= 'A' && digit <= 'F') return static_cast<Colour>(digit - 'A' + 2);
    return black;
}

Colour foreground_of(char digit) {
    if (digit >= '0' && digit <= '9') return static_cast<Colour>(digit - '0');
    if (digit >= 'A' && digit <= 'F') return static_cast<Colour>(digit - 'A' + 10);
    return black;
}

}  // namespace

void build_code(ColourCode& code, int forec, int backc) {
    const bool blink = forec > 15;
    code[0] = '@';
    code[1] = 'X';
    // With forec 30 and backc 1 the result is "@X9E": 1 + 8, then 30 - 16. The mask keeps the
    // index inside the table.
    code[2] = hex_digits[(backc + (blink ? 8 : 0)) & 15];
    code[3] = hex_digits[(blink ? forec - 16 : forec) & 15];
    code[4] = '\0';
}

std::optional<pc::Attr> code_attribute(const ColourCode& code) {
    if (code[0] != '@' || code[1] != 'X') return std::nullopt;
    // Blink follows the digit's signed value, so lower-case letters blink too.
    const bool blink = static_cast<signed char>(code[2]) > '7';
    return pc::attr(foreground_of(code[3]), background_of(code[2]), blink);
}

char* column_colour(ConfigData& data, int column) {
    // The order here is the column numbering. The pointer leads into `data`, so writing through it
    // changes that record.
    const std::array<char*, 7> fields = {data.NumberColor, data.NameColor, data.DescColor, data.NetColor,
                                         data.BltColor, data.DirColor, data.DoorColor};
    return column >= 1 && column <= 7 ? fields[static_cast<std::size_t>(column - 1)] : nullptr;
}

}  // namespace vx
