/*
 * Compares the setup program's main menu and Basic Setup form, cell by cell, with layouts written
 * out by hand. The layouts are lists of text runs with positions and colours; expect_screen lays
 * them on a grid and checks the whole screen against it, so stray output beside the runs fails
 * too. The test bench supplies the screens: it feeds the queued keys to the program and keeps a
 * copy of the screen for each key byte read. setup::state is global and outlives a test, so it is
 * cleared before the tests that enter keys.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "colour_code.h"
#include "console.h"
#include "cp437.h"
#include "session.h"
#include "setup.h"
#include "setup_state.h"
#include "test_bench.h"
#include "test_support.h"

namespace vx::test {
namespace {

constexpr int any_ink = -1;  // a blank whose foreground nobody sees

// A run of a screen as the setup program's documents list it.
struct ScreenRun {
    // Rows and columns count from 1, as on the screen. A run has to fit its row: expect_screen
    // checks no right edge and would carry the rest on into the next row.
    int row, col;
    std::string utf8;
    int fore, back;
};

// Box-drawing glyphs take several bytes in UTF-8, so std::string(n, ch) cannot repeat them.
std::string times(int n, const char* glyph) {
    std::string text;
    for (int i = 0; i < n; ++i) text += glyph;
    return text;
}

// Every listed cell holds its glyph and colours; every other one is a blank on black.
void expect_screen(const pc::Screen& s, const std::vector<ScreenRun>& runs) {
    struct Want {
        bool listed = false;
        std::uint8_t ch = ' ';
        int fore = any_ink, back = black;
    };
    std::vector<Want> want(pc::screen_cols * pc::screen_rows);
    for (const ScreenRun& run : runs) {
        // Converted before counting, so that one byte is one cell: "═" is three bytes in UTF-8 but
        // a single byte in code page 437.
        const std::string glyphs = pc::utf8_to_cp437(run.utf8);
        for (std::size_t i = 0; i < glyphs.size(); ++i) {
            const auto at = static_cast<std::size_t>((run.row - 1) * pc::screen_cols + run.col - 1) + i;
            // A later run overwrites an earlier one, which lets a layout list a filled area first
            // and the texts on it afterwards.
            want[at] = {true, static_cast<std::uint8_t>(glyphs[i]), run.fore, run.back};
        }
    }
    // Reporting stops after five wrong cells, so that a shifted screen does not produce two
    // thousand messages.
    int wrong = 0;
    for (int row = 1; row <= pc::screen_rows; ++row)
        for (int col = 1; col <= pc::screen_cols && wrong < 5; ++col) {
            const Want& w = want[static_cast<std::size_t>((row - 1) * pc::screen_cols + col - 1)];
            const pc::Cell& cell = pc::cell_at(s, col, row);
            // The high half of the attribute is compared whole, blink bit included: a blinking
            // cell on black gives 8, not 0, and fails.
            const bool ok = cell.ch == w.ch && (cell.attr >> 4) == w.back &&
                            (w.fore == any_ink || (cell.attr & 15) == w.fore);
            if (!ok) {
                ++wrong;
                ADD_FAILURE() << "row " << row << " col " << col << ": got char " << int(cell.ch) << " attr "
                              << int(cell.attr) << ", want char " << int(w.ch) << " fore " << w.fore << " back "
                              << w.back << (w.listed ? "" : " (an unlisted cell)");
            }
        }
}

// The box spans columns 16 to 63: in row 1 the 13 glyphs from 16, the 21 of the title from 29 and
// the 14 from 50 join without a gap. The shadow stands at column 65, so column 64 stays unlisted
// and must be blank on black.
std::vector<ScreenRun> menu_screen() {
    std::vector<ScreenRun> runs = {
        {1, 16, "╔" + times(12, "═"), light_grey, blue},
        {1, 29, "[ VORNEX Setup Menu ]", light_green, blue},
        {1, 50, times(13, "═") + "╗", light_grey, blue},
        {3, 29, "1 - Basic Setup", white, blue},
        {4, 29, "2 - Configure Conferences", white, blue},
        {5, 29, "3 - Configure Boxes", white, blue},
        {6, 29, "4 - Exit Setup", white, blue},
        {8, 16, "╚" + times(46, "═") + "╝", light_grey, blue},
        {9, 18, times(47, "▄"), dark_grey, black},
        {9, 65, "█", dark_grey, black},
        {11, 23, "╔═", light_blue, black},
        {11, 25, " Enter the number of your choice! ", yellow, blue},
        {12, 23, "╚═", light_blue, black},
        {12, 25, "►", yellow, black},
    };
    for (int row = 2; row <= 7; ++row) {
        runs.push_back({row, 16, "║", light_grey, blue});
        runs.push_back({row, 63, "║", light_grey, blue});
        runs.push_back({row, 65, "█", dark_grey, black});
    }
    runs.push_back({8, 65, "█", dark_grey, black});
    // The box interior is blank on blue; the choices are written over it.
    std::vector<ScreenRun> all;
    for (int row = 2; row <= 7; ++row) all.push_back({row, 17, std::string(46, ' '), any_ink, blue});
    all.insert(all.end(), runs.begin(), runs.end());
    return all;
}

TEST(MainMenuScreen, MatchesItsLayoutCellByCell) {
    pc::start_test();
    setup::showmm();
    expect_screen(pc::pc_screen(), menu_screen());
    EXPECT_EQ(pc::pc_screen().cursor, pc::CursorShape::normal);
}

using MainMenuRun = ScratchDir;

TEST_F(MainMenuRun, WaitsForTheChoiceRightOfThePointer) {
    pc::TestBench& bench = pc::start_test();
    setup::state = {};
    write_bytes(dir / "VORNEX.CFG", bytes_of(ConfigFile{}));
    ASSERT_TRUE(pc::dos_open(setup::state.config_i, "VORNEX.CFG", pc::OpenMode::read));
    // Choice 4 leaves the menu, so mainmenu returns. The first read holds the screen as it stood
    // while waiting for that key.
    bench.press("4");
    setup::mainmenu();
    const pc::Screen& s = bench.reads.at(0).screen;
    EXPECT_EQ(s.col, 26);
    EXPECT_EQ(s.row, 12);
    expect_screen(s, menu_screen());
}

class FormScreen : public ScratchDir {
protected:
    void SetUp() override {
        ScratchDir::SetUp();
        setup::state = {};
    }
};

std::vector<ScreenRun> form_screen() {
    // The labels start at different columns but all end at column 28, which leaves one blank
    // before the fields at column 30. The frame ends at column 79, so column 80 must stay empty.
    std::vector<ScreenRun> runs = {
        {1, 1, "╔" + times(26, "═") + "[ B A S I C    S E T U P ]" + times(25, "═") + "╗", white, blue},
        {24, 1, "╚" + times(77, "═") + "╝", white, blue},
        {6, 13, "CNAMES.@@@ File:", light_grey, black},
        {9, 17, "CNFN Output:", light_grey, black},
        {12, 15, "Your BBS Name:", light_grey, black},
        {15, 15, "Top %filespec:", light_grey, black},
        {18, 14, "Page Separator:", light_grey, black},
        {21, 12, "Bottom %filespec:", light_grey, black},
    };
    for (int row = 2; row <= 23; ++row) {
        runs.push_back({row, 1, "║", white, blue});
        runs.push_back({row, 79, "║", white, blue});
    }
    return runs;
}

// Pads to the 39 cells of an input field, columns 30 to 68. A longer text would make the unsigned
// subtraction wrap and the string constructor throw.
std::string field(const std::string& text) { return text + std::string(39 - text.size(), ' '); }

TEST_F(FormScreen, ShowsTheFrameLabelsAndTheFieldBeingEdited) {
    fs::create_directory(dir / "MENUS");
    // The header and footer defaults expected below lie in C:\MENUS, which matches this current
    // directory under the scratch directory.
    fs::current_path(dir / "MENUS");
    pc::TestBench& bench = pc::start_test();
    // Ins arrives as two key bytes, reads 0 and 1, so read 2 is the first Enter and shows the
    // effect of Ins. The six Enters then pass through the six fields.
    bench.press("Ins Enter Enter Enter Enter Enter Enter");
    setup::setup();

    std::vector<ScreenRun> editing = form_screen();
    editing.push_back({6, 30, field("C:\\PCB\\MAIN\\CNAMES.@@@"), yellow, blue});
    editing.push_back({9, 30, field("C:\\PCB\\GEN\\CNFN"), light_red, black});
    editing.push_back({12, 30, field(""), light_red, black});
    editing.push_back({15, 30, field("C:\\MENUS\\HEADER.MSG"), light_red, black});
    editing.push_back({18, 30, field("@MORE@@CLS@"), light_red, black});
    editing.push_back({21, 30, field("C:\\MENUS\\FOOTER.MSG"), light_red, black});
    const pc::Screen& first_key = bench.reads.at(0).screen;
    expect_screen(first_key, editing);
    EXPECT_EQ(first_key.col, 30);
    EXPECT_EQ(first_key.row, 6);
    EXPECT_EQ(first_key.cursor, pc::CursorShape::normal) << "overwrite mode";
    const pc::Screen& after_insert = bench.reads.at(2).screen;
    EXPECT_EQ(after_insert.cursor, pc::CursorShape::solid) << "insert mode";
    EXPECT_EQ(after_insert.col, 30);

    const pc::Screen& last_field = bench.reads.back().screen;
    EXPECT_EQ(last_field.row, 21);
    EXPECT_EQ(last_field.cursor, pc::CursorShape::normal) << "every field starts in overwrite mode";
    EXPECT_EQ(pc::cell_at(last_field, 30, 6).attr, colour_attribute(light_red, black));
    EXPECT_EQ(pc::cell_at(last_field, 30, 21).attr, colour_attribute(yellow, blue));
}

}  // namespace
}  // namespace vx::test
