#pragma once
// Each code page 437 byte as the text that draws it, made once, so that a
// cell costs a copy of a few bytes.
#include <array>
#include <cstddef>
#include <string_view>

namespace vx::view {

struct Glyph {
    std::array<char, 8> bytes{};
    std::size_t size = 0;
    std::string_view text() const { return {bytes.data(), size}; }
};

// UTF-8 of the screen glyph, control bytes included.
const std::array<Glyph, 256>& utf8_glyphs();
// The same with the characters that HTML gives a meaning escaped.
const std::array<Glyph, 256>& html_glyphs();

}  // namespace vx::view
