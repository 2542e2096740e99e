#include "frame_bytes.h"

#include <gtest/gtest.h>

#include <string>

#include "cp437.h"
#include "vt_screen.h"

namespace vx::test {
namespace {

using pc::Cell;
using pc::ScreenImage;
using namespace pc::terminal;

// The controls of an xterm with sixteen colours, as its description spells them.
Controls xterm_controls(int rows = 25, int cols = 80) {
    Controls c;
    c.reset = "\x1b[m";
    c.bold = "\x1b[1m";
    c.blink = "\x1b[5m";
    c.reverse = "\x1b[7m";
    constexpr int ansi_of_pc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    for (int byte = 0; byte < 256; ++byte) {
        const pc::Attr attr{static_cast<std::uint8_t>(byte)};
        const int fore = ansi_of_pc[attr.fore() & 7] + (attr.fore() >= 8 ? 8 : 0);
        Look& look = c.looks[static_cast<std::size_t>(byte)];
        look.fore = fore < 8 ? "\x1b[3" + std::to_string(fore) + "m" : "\x1b[9" + std::to_string(fore - 8) + "m";
        look.back = "\x1b[4" + std::to_string(ansi_of_pc[attr.back()]) + "m";
        look.blink = attr.blink();
    }
    for (int row = 0; row < pc::screen_rows; ++row)
        for (int col = 0; col < pc::screen_cols; ++col)
            c.moves.push_back("\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H");
    for (int n = 0; n < pc::screen_cols; ++n) {
        c.to_column[static_cast<std::size_t>(n)] = "\x1b[" + std::to_string(n + 1) + "G";
        if (n > 0) c.right[static_cast<std::size_t>(n)] = "\x1b[" + std::to_string(n) + "C";
    }
    c.row_home = "\r";
    c.line_down = "\n";
    c.rows = rows;
    c.cols = cols;
    return c;
}

// The cell as the model terminal shows it after the bytes for `cell`.
vt::Cell as_shown(const Cell& cell) {
    constexpr int ansi_of_pc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    const pc::Attr attr{cell.attr};
    vt::Pen pen;
    pen.fg = ansi_of_pc[attr.fore() & 7] + (attr.fore() >= 8 ? 8 : 0);
    pen.bg = ansi_of_pc[attr.back()];
    pen.blink = attr.blink();
    return {pc::cp437_glyphs[cell.ch], pen};
}

// A terminal kept up to date from the bytes alone, beside the screen it should show.
struct Presented {
    Controls controls = xterm_controls();
    Pen pen;
    ScreenImage shown{};
    vt::Screen terminal{25, 80};
    std::string last;

    Presented() {
        pen.row = pen.col = 0;  // a cleared terminal, cursor home
        draw(ScreenImage{}, true);
    }
    void draw(const ScreenImage& model, bool whole = false) {
        last.clear();
        add_changed_cells(controls, pen, model, shown, whole, last);
        terminal.feed(last);
    }
    ::testing::AssertionResult shows(const ScreenImage& model) const {
        for (int row = 0; row < 25; ++row)
            for (int col = 0; col < 80; ++col)
                if (!(terminal.at(row, col) == as_shown(model[static_cast<std::size_t>(row * 80 + col)])))
                    return ::testing::AssertionFailure() << "cell " << row + 1 << "," << col + 1 << " after "
                                                         << ::testing::PrintToString(last);
        return ::testing::AssertionSuccess();
    }
};

void put(ScreenImage& image, int row, int col, std::string_view text, std::uint8_t attr) {
    for (const char ch : text) image[static_cast<std::size_t>(row * 80 + col++)] = {static_cast<std::uint8_t>(ch), attr};
}

struct Change {
    const char* name;
    int row, col;
    const char* text;
    std::uint8_t attr;
};

// Each change on top of the ones before: the terminal must come out as the model.
TEST(FrameBytes, TheTerminalShowsTheModelAfterEveryChange) {
    const Change changes[] = {
        {"a run of text", 3, 10, "Conference", 0x1F},
        {"blinking, then a run that is not", 4, 10, "\x1a", 0xCF},
        {"after the blink", 4, 11, "Main", 0x1F},
        {"two runs with a short gap", 5, 2, "ab   cd", 0x07},
        {"two runs with a long gap", 6, 0, "x", 0x4E},
        {"... and its far end", 6, 60, "y", 0x4E},
        {"the last column, then the next row's first", 7, 79, "\xdb", 0x70},
        {"... row below", 8, 0, "\xc9\xcd", 0x70},
        {"the bottom right corner", 24, 78, "zz", 0x02},
        {"code page glyphs", 10, 0, "\x01\x7f\xb0\xfe", 0x0A},
    };
    Presented p;
    ScreenImage model{};
    for (const Change& change : changes) {
        put(model, change.row, change.col, change.text, change.attr);
        // Cells kept around the change: a gap rewritten must show what it held.
        p.draw(model);
        EXPECT_TRUE(p.shows(model)) << change.name;
    }
    // The same screen again costs nothing; a whole redraw shows it all.
    p.draw(model);
    EXPECT_EQ(p.last, "");
    p.terminal = vt::Screen(25, 80);
    p.pen.forget();
    p.pen.row = p.pen.col = 0;
    p.draw(model, true);
    EXPECT_TRUE(p.shows(model));
    EXPECT_EQ(p.terminal.unknown(), 0);
}

// Where writing the bottom-right cell scrolls the screen (auto-margin without
// xenl: ansi, pcansi, cons25, sun), that cell alone stays as it was; the rest
// of the last row, the table's help line, is drawn.
TEST(FrameBytes, CornerThatScrollsLeavesOnlyTheCornerUndrawn) {
    Presented p;
    p.controls.corner_scrolls = true;
    ScreenImage model{};
    put(model, 24, 0, std::string(80, 'h'), 0x1F);
    put(model, 23, 79, "x", 0x1F);
    p.draw(model);
    ScreenImage shown = model;
    shown[24 * 80 + 79] = Cell{};
    EXPECT_TRUE(p.shows(shown));
}

// What typing costs: the glyph alone where the cursor and colour already are,
// and only the colour parts that change, joined in one control.
TEST(FrameBytes, SendsOnlyWhatChanged) {
    Presented p;
    ScreenImage model{};
    put(model, 2, 5, "C:  ", 0x1F);
    p.draw(model);
    EXPECT_EQ(p.last, "\x1b[3;6H\x1b[97;44mC:  ");
    put(model, 2, 7, "\\", 0x1F);
    p.draw(model);
    EXPECT_EQ(p.last, "\x1b[8G\\");
    put(model, 2, 9, "X", 0x1F);
    p.draw(model);
    EXPECT_EQ(p.last, " X") << "a one-cell gap is cheaper written again than moved over";
    put(model, 2, 40, "Y", 0x9F);
    p.draw(model);
    EXPECT_EQ(p.last, "\x1b[41G\x1b[5mY");
    put(model, 2, 41, "Z", 0x1E);
    p.draw(model);
    EXPECT_EQ(p.last, "\x1b[0;93;44mZ") << "blink ends only with a reset";
}

}  // namespace
}  // namespace vx::test
