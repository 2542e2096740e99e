// The terminal's look: PC attributes as SGR colours, code page 437 as UTF-8.
#include <array>

#include "cp437.h"
#include "render.h"

namespace vx::view {

namespace {

// PC colour numbers run blue-green-red; ANSI ones red-green-blue.
constexpr std::array<int, 8> ansi_of_pc = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr std::string_view reset = "\x1b[0m";
constexpr std::string_view home_and_clear = "\x1b[H\x1b[2J";

std::string sgr(pc::Attr attr) {
    const int fore = attr.fore();
    const int back = attr.back();
    std::string code = "\x1b[0;" + std::to_string((fore >= 8 ? 90 : 30) + ansi_of_pc[fore & 7]) + ";" +
                       std::to_string(40 + ansi_of_pc[back]);
    if (attr.blink()) code += ";5";
    return code + "m";
}

constexpr int unknown = -1;

struct AnsiWriter {
    std::vector<std::string> pieces{1};
    int colour = unknown;  // the attribute the terminal has
    bool line_open = false;

    std::string& out() { return pieces.back(); }
    // A line that set no colour has nothing to reset: a run of empty lines is line feeds alone.
    void end_line() {
        if (colour != unknown) out() += reset;
        out() += '\n';
        colour = unknown;
        line_open = false;
    }
};

void write_row(AnsiWriter& w, const Document& doc, const Item& row) {
    for (const Cell& cell : doc.cells_of(row)) {
        if (w.colour != static_cast<int>(cell.attr)) w.out() += sgr(pc::Attr{cell.attr});
        w.colour = cell.attr;
        const char byte = static_cast<char>(cell.ch);
        w.out() += pc::cp437_to_utf8(std::string_view(&byte, 1), true);
        w.line_open = true;
    }
    if (!row.line_end) return;
    w.end_line();
    w.out().append(row.repeat - 1, '\n');
}

}  // namespace

std::vector<std::string> render_ansi(const Document& doc, bool paged) {
    AnsiWriter w;
    for (const Item& item : doc.items) {
        switch (item.mark) {
            case Mark::row: write_row(w, doc, item); break;
            case Mark::clear_screen:
                if (paged) {
                    w.out() += reset;
                    w.out() += home_and_clear;
                    w.colour = unknown;
                    w.line_open = false;
                } else if (w.line_open) {
                    w.end_line();
                }
                break;
            case Mark::more:
                if (!paged) break;
                w.out() += reset;
                w.colour = unknown;
                w.pieces.emplace_back();
                break;
        }
    }
    if (w.line_open) w.end_line();
    return w.pieces;
}

}  // namespace vx::view
