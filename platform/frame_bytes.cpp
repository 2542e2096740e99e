#include "frame_bytes.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

#include "cp437.h"

namespace pc::terminal {

namespace {

// A gap of unchanged cells longer than this always costs more to rewrite than
// to move over.
constexpr int longest_gap = 8;

// The parameters of a control that ends in a plain ESC [ ... m, and the
// bytes before it; none when it does not.
struct SgrParts {
    std::string_view head, parameters;
    bool plain = false;
};

SgrParts split_sgr(std::string_view control) {
    const auto at = control.rfind("\x1b[");
    if (at == std::string_view::npos || control.back() != 'm' || control.size() < at + 3) return {};
    const std::string_view parameters = control.substr(at + 2, control.size() - at - 3);
    if (parameters.find_first_not_of("0123456789;") != std::string_view::npos) return {};
    return {control.substr(0, at), parameters, true};
}

// Controls one after the other, the colour settings among them joined into
// one ESC [ a;b;c m, which every terminal that knows the parts reads the same.
void add_joined(std::string& out, std::initializer_list<std::string_view> controls) {
    std::string parameters;
    bool open = false;
    const auto close = [&] {
        if (!open) return;
        out += "\x1b[";
        out += parameters;
        out += 'm';
        parameters.clear();
        open = false;
    };
    for (const std::string_view control : controls) {
        if (control.empty()) continue;
        const SgrParts parts = split_sgr(control);
        if (!parts.plain) {
            close();
            out += control;
            continue;
        }
        if (!parts.head.empty()) {
            close();
            out += parts.head;
        }
        if (open) parameters += ';';
        // An empty parameter is a 0, which a ';' beside it would no longer say.
        parameters += parts.parameters.empty() ? std::string_view("0") : parts.parameters;
        open = true;
    }
    close();
}

void add_glyph(std::string& out, std::uint8_t ch) {
    const char32_t code = cp437_glyphs[ch];
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | code >> 6);
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | code >> 12);
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

void add_cell(const Controls& controls, Pen& pen, const Cell& cell, int row, int col, std::string& out) {
    // Where the last cell scrolls the screen, it stays as it was.
    if (controls.corner_scrolls && row == controls.rows - 1 && col == controls.cols - 1) return;
    add_attribute(controls, pen, cell.attr, out);
    add_glyph(out, cell.ch);
    // At the right margin the cursor waits to wrap, a place no move starts from.
    if (col + 1 >= controls.cols) {
        pen.row = pen.col = -1;
    } else {
        pen.row = row;
        pen.col = col + 1;
    }
}

}  // namespace

void add_attribute(const Controls& controls, Pen& pen, std::uint8_t attr, std::string& out) {
    if (pen.attr == attr) return;
    const Look& to = controls.looks[attr];
    const Look* from = pen.attr < 0 ? nullptr : &controls.looks[static_cast<std::size_t>(pen.attr)];
    // Bold, blink and reverse end only with a reset, which takes the colours too.
    const bool reset = from == nullptr || (from->bold && !to.bold) || (from->blink && !to.blink) ||
                       (from->reverse && !to.reverse);
    if (reset) {
        add_joined(out, {controls.reset, to.fore, to.back, to.bold ? controls.bold : "",
                         to.blink ? controls.blink : "", to.reverse ? controls.reverse : ""});
    } else {
        add_joined(out, {to.fore != from->fore ? to.fore : "", to.back != from->back ? to.back : "",
                         to.bold && !from->bold ? controls.bold : "", to.blink && !from->blink ? controls.blink : "",
                         to.reverse && !from->reverse ? controls.reverse : ""});
    }
    pen.attr = attr;
}

void add_move(const Controls& controls, Pen& pen, int row, int col, std::string& out) {
    if (pen.row == row && pen.col == col) return;
    const std::string* best = &controls.moves[static_cast<std::size_t>(row * screen_cols + col)];
    std::string next_row;
    const auto consider = [&best](const std::string* move) {
        if (!move->empty() && move->size() < best->size()) best = move;
    };
    if (pen.row == row) {
        consider(&controls.to_column[static_cast<std::size_t>(col)]);
        if (col > pen.col) consider(&controls.right[static_cast<std::size_t>(col - pen.col)]);
        if (col == 0) consider(&controls.row_home);
    } else if (pen.row >= 0 && row == pen.row + 1 && col == 0 && !controls.row_home.empty() &&
               !controls.line_down.empty()) {
        next_row = controls.row_home + controls.line_down;
        consider(&next_row);
    }
    out += *best;
    pen.row = row;
    pen.col = col;
}

void add_changed_cells(const Controls& controls, Pen& pen, const ScreenImage& model, ScreenImage& shown, bool whole,
                       std::string& out) {
    const int rows = std::min(screen_rows, controls.rows);
    const int cols = std::min(screen_cols, controls.cols);
    std::string moved, filled;
    for (int row = 0; row < rows; ++row) {
        const auto* first = &model[static_cast<std::size_t>(row * screen_cols)];
        auto* seen = &shown[static_cast<std::size_t>(row * screen_cols)];
        for (int col = 0; col < cols; ++col) {
            if (!whole && seen[col] == first[col]) continue;
            if (pen.row != row || pen.col != col) {
                // A short gap of unchanged cells may cost less to write again than to move over.
                bool gap_written = false;
                if (pen.row == row && pen.col < col && col - pen.col <= longest_gap) {
                    moved.clear();
                    filled.clear();
                    Pen after_move = pen, after_fill = pen;
                    add_move(controls, after_move, row, col, moved);
                    for (int gap = pen.col; gap < col; ++gap) add_cell(controls, after_fill, first[gap], row, gap, filled);
                    if (filled.size() <= moved.size() && after_fill.row == row && after_fill.col == col) {
                        out += filled;
                        pen = after_fill;
                        gap_written = true;
                    }
                }
                if (!gap_written) add_move(controls, pen, row, col, out);
            }
            add_cell(controls, pen, first[col], row, col, out);
            seen[col] = first[col];
        }
    }
}

}  // namespace pc::terminal
