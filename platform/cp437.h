#pragma once
// Code page 437, the character set of the PC screen and of every text the BBS stores.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

// Unicode look-alike of every byte as the PC screen draws it, the glyphs of
// the control codes (1-31, 127) included; byte 0 draws as a blank.
extern const std::array<char32_t, 256> cp437_glyphs;

// The byte that draws as `ch`, or -1. ASCII (below 128) maps to itself.
int cp437_from_unicode(char32_t ch);

// UTF-8 of a code page 437 text. With `glyphs`, control bytes show as their
// screen glyphs; without, they pass through as the ASCII controls they are.
std::string cp437_to_utf8(std::string_view text, bool glyphs);

// Code page 437 bytes of a UTF-8 text; a character with no byte becomes '?'.
std::string utf8_to_cp437(std::string_view utf8);

}  // namespace pc
