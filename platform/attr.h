#pragma once
// PC text colours by name, and the attribute byte a screen cell holds:
// foreground in bits 0-3, background in bits 4-6, blink in bit 7.
#include <cstdint>

namespace pc {

// The sixteen PC text colours; a background takes only the first eight.
enum Colour : std::uint8_t {
    black, blue, green, cyan, red, magenta, brown, light_grey,
    dark_grey, light_blue, light_green, light_cyan, light_red, light_magenta, yellow, white,
};

struct Attr {
    std::uint8_t byte = 0x07;  // light grey on black

    constexpr Colour fore() const { return static_cast<Colour>(byte & 15); }
    constexpr Colour back() const { return static_cast<Colour>(byte >> 4 & 7); }
    constexpr bool blink() const { return (byte & 0x80) != 0; }
    // Cells, screens and images store the byte itself.
    constexpr operator std::uint8_t() const { return byte; }
};

constexpr Attr attr(Colour fore, Colour back, bool blink = false) {
    return {static_cast<std::uint8_t>(fore | (back & 7) << 4 | (blink ? 0x80 : 0))};
}

}  // namespace pc
