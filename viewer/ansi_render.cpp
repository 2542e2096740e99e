// The terminal's look: PC attributes as SGR colours, code page 437 as UTF-8.
#include <array>
#include <cstring>

#include "glyph_table.h"
#include "render.h"

namespace vx::view {

namespace {

// PC colour numbers run blue-green-red; ANSI ones red-green-blue.
constexpr std::array<int, 8> ansi_of_pc = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr std::string_view reset = "\x1b[0m";
constexpr std::string_view home_and_clear = "\x1b[H\x1b[2J";

struct Sgr {
    std::array<char, 16> bytes{};
    std::size_t size = 0;
    std::string_view text() const { return {bytes.data(), size}; }
};

// Every attribute's SGR, made once.
const std::array<Sgr, 256>& sgr_codes() {
    static const std::array<Sgr, 256> codes = [] {
        std::array<Sgr, 256> all{};
        for (int byte = 0; byte < 256; ++byte) {
            const pc::Attr attr{static_cast<std::uint8_t>(byte)};
            const int fore = attr.fore();
            std::string code = "\x1b[0;" + std::to_string((fore >= 8 ? 90 : 30) + ansi_of_pc[fore & 7]) + ";" +
                               std::to_string(40 + ansi_of_pc[attr.back()]);
            if (attr.blink()) code += ";5";
            code += "m";
            Sgr& sgr = all[static_cast<std::size_t>(byte)];
            sgr.size = code.copy(sgr.bytes.data(), sgr.bytes.size());
        }
        return all;
    }();
    return codes;
}

}  // namespace

bool Output::flush() {
    if (!failed_ && size_ > 0 && !write_(std::string_view(buffer_.get(), size_))) failed_ = true;
    size_ = 0;
    return !failed_;
}

// A line that set no colour has nothing to reset: a run of empty lines is line feeds alone.
void AnsiSink::end_line() {
    if (colour_ != -1) out_.append(reset);
    out_.append('\n');
    colour_ = -1;
    line_open_ = false;
}

// Fixed-size copies of each code and glyph, so that a cell costs a few moves;
// what the loop reads it holds in locals, which the byte stores cannot alias.
void AnsiSink::write_cells(const Row& row) {
    const Sgr* const sgr = sgr_codes().data();
    const Glyph* const glyphs = utf8_glyphs().data();
    static_assert(screen_columns * (sizeof(Sgr::bytes) + sizeof(Glyph::bytes)) <= Output::most_room);
    char* to = out_.room(row.cells.size() * (sizeof(Sgr::bytes) + sizeof(Glyph::bytes)));
    int colour = colour_;
    for (const Cell cell : row.cells) {
        if (colour != cell.attr) {
            const Sgr& code = sgr[cell.attr];
            std::memcpy(to, code.bytes.data(), sizeof code.bytes);
            to += code.size;
            colour = cell.attr;
        }
        const Glyph& glyph = glyphs[cell.ch];
        std::memcpy(to, glyph.bytes.data(), sizeof glyph.bytes);
        to += glyph.size;
    }
    colour_ = colour;
    out_.used(to);
    if (!row.cells.empty()) line_open_ = true;
}

bool AnsiSink::take(const Row& row) {
    switch (row.mark) {
        case Mark::row:
            write_cells(row);
            if (!row.line_end) break;
            end_line();
            for (std::uint32_t i = 1; i < row.repeat; ++i) out_.append('\n');
            break;
        case Mark::clear_screen:
            if (paged_) {
                out_.append(reset);
                out_.append(home_and_clear);
                colour_ = -1;
                line_open_ = false;
            } else if (line_open_) {
                end_line();
            }
            break;
        case Mark::more:
            if (!paged_) break;
            out_.append(reset);
            colour_ = -1;
            out_.flush();
            return !out_.failed() && (!go_on_ || go_on_());
    }
    // Output nobody takes is not worth reading on for.
    return !out_.failed();
}

void AnsiSink::finish() {
    if (line_open_) end_line();
}

std::vector<std::string> render_ansi(const Document& doc, bool paged) {
    std::vector<std::string> pieces(1);
    Output out([&pieces](std::string_view bytes) {
        pieces.back() += bytes;
        return true;
    });
    AnsiSink sink(out, paged, [&pieces] {
        pieces.emplace_back();
        return true;
    });
    replay(doc, sink);
    sink.finish();
    out.flush();
    return pieces;
}

}  // namespace vx::view
