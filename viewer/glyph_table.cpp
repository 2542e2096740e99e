/*
 * Builds two tables of 256 glyphs, each on the first call that asks for it, and hands out
 * references that stay valid for the rest of the run. Both come from one builder, which turns
 * every byte into UTF-8 and lets a small function choose the text to store.
 */
#include "glyph_table.h"

#include <string>

#include "cp437.h"

namespace vx::view {

namespace {

Glyph glyph_of(std::string_view text) {
    Glyph glyph;
    // The copy stops at 8 bytes; "&quot;" fills 6 and leaves zeros after it.
    glyph.size = text.copy(glyph.bytes.data(), glyph.bytes.size());
    return glyph;
}

template <typename Text>
std::array<Glyph, 256> table(Text text) {
    std::array<Glyph, 256> all{};
    for (int byte = 0; byte < 256; ++byte) {
        const char ch = static_cast<char>(byte);
        all[static_cast<std::size_t>(byte)] = glyph_of(text(ch, pc::cp437_to_utf8(std::string_view(&ch, 1), true)));
    }
    return all;
}

std::string_view html_escape(char ch, std::string_view utf8) {
    switch (ch) {
        case '&': return "&amp;";
        case '<': return "&lt;";
        case '>': return "&gt;";
        case '"': return "&quot;";
        default: return utf8;
    }
}

}  // namespace

const std::array<Glyph, 256>& utf8_glyphs() {
    static const auto glyphs = table([](char, const std::string& utf8) { return utf8; });
    return glyphs;
}

const std::array<Glyph, 256>& html_glyphs() {
    static const auto glyphs = table([](char ch, const std::string& utf8) { return std::string(html_escape(ch, utf8)); });
    return glyphs;
}

}  // namespace vx::view
