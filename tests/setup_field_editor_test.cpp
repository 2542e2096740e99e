/*
 * Drives setup::input, the one-line field editor, with scripted keys and checks the text, cursor
 * and colours it leaves. Each test empties the bench with start_test, queues its keys, puts the
 * cursor on the field and passes a buffer that is edited in place. The bench keeps the screen of
 * each key read, so a test can look at the field as it stood before that key took effect. Keys
 * must be queued before the call, as nothing can be added while the editor runs.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "colour_code.h"
#include "console.h"
#include "session.h"
#include "setup.h"
#include "test_bench.h"
#include "test_support.h"

namespace vx::test {
namespace {

constexpr int field_col = 30;
constexpr int field_row = 6;
// 26 + 10 + 3 = 39 characters, the most a buffer of 40 holds beside its terminator. It must stand
// above edit_cases, whose rows are built from it at start-up.
const std::string full_39 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!#$";

struct EditCase {
    const char* name;
    std::string start;
    int length;
    int upper;
    const char* before;  // keys by name, pressed first
    std::string typed;   // then typed as characters
    const char* after;   // then keys by name; Enter ends every case
    std::string text;
    int offset;          // cursor offset when Enter is read
};

// A field of length n has n - 1 cells, and offsets count from 0. In "Delete and Backspace inside",
// End puts the cursor at 5 and two Lefts at 3; Del removes D and Backspace C, which leaves ABE at
// offset 2. Typing in the last cell leaves the cursor there, so abcdef in a length of 5 gives abcf
// at offset 3.
const EditCase edit_cases[] = {
    {"path typed in capitals", "", 40, 1, "", "c:\\pcb", "", "C:\\PCB", 6},
    {"capitals from a to z, and only those", "", 40, 1, "", "az{@[", "", "AZ{@[", 5},
    {"text keeps lower case", "", 40, 0, "", "my bbs", "", "my bbs", 6},
    {"39 characters fill the field", "", 40, 1, "", full_39, "", full_39, 38},
    {"a 40th character replaces the 39th", "", 40, 1, "", full_39 + "Z", "", full_39.substr(0, 38) + "Z", 38},
    {"typing past the end pads with spaces", "AB", 40, 0, "Right Right Right Right", "X", "", "AB  X", 5},
    {"Backspace past the end only moves", "AB", 40, 0, "Right Right Right Right Backspace", "", "", "AB", 3},
    {"Delete at the end", "AB", 40, 0, "End Del", "", "", "AB", 2},
    {"Delete and Backspace inside", "ABCDE", 40, 0, "End Left Left Del Backspace", "", "", "ABE", 2},
    {"Backspace at the start", "AB", 40, 0, "Backspace Left", "", "", "AB", 0},
    {"Home after End", "ABCDE", 40, 0, "End Home", "", "", "ABCDE", 0},
    {"overwrite inside the text", "ABC", 40, 0, "Right", "x", "", "AxC", 2},
    {"insert inside the text, then overwrite again", "ABC", 40, 0, "Right Ins", "x", "Ins Y", "AxYC", 3},
    {"insert at 39 characters drops the last", full_39, 40, 0, "Ins", "Z", "", "Z" + full_39.substr(0, 38), 1},
    {"insert past the end pads with spaces", "AB", 40, 0, "Right Right Right Ins", "X", "", "AB X", 4},
    {"End on a full field is right of the band", full_39, 40, 0, "End", "Q", "", full_39, 39},
    {"Backspace right of a full band", full_39, 40, 0, "End Backspace", "", "", full_39.substr(0, 38), 38},
    {"length 5 holds 4 characters", "", 5, 0, "", "abcdef", "", "abcf", 3},
    {"Right stops at the last cell", "", 5, 0, "Right Right Right Right Right", "", "", "", 3},
    {"refused characters", "AB", 40, 0, "", "'`\x01\x7f\xc8\xff", "Esc Tab", "AB", 0},
    {"refused keys", "AB", 40, 0, "Up Down PgUp PgDn F1 F8", "", "", "AB", 0},
    {"Enter at once", "HELLO", 40, 1, "", "", "", "HELLO", 0},
};

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

// Each case edits the text and moves the cursor.
class FieldEdit : public ::testing::TestWithParam<EditCase> {};

TEST_P(FieldEdit, Case) {
    const EditCase& c = GetParam();
    pc::TestBench& bench = pc::start_test();
    bench.press(c.before);
    bench.type(c.typed);
    bench.press(c.after);
    bench.press("Enter");
    char info[40] = {};
    // Copies no terminator: the zeroed buffer supplies it, since the longest start text is 39
    // bytes.
    std::memcpy(info, c.start.data(), c.start.size());
    pc::gotoxy(field_col, field_row);
    setup::input(info, c.length, c.upper, 0);
    EXPECT_EQ(std::string(info), c.text);
    // The last read is the Enter, so its screen shows where editing left the cursor.
    EXPECT_EQ(bench.reads.back().screen.col - field_col, c.offset);
    EXPECT_TRUE(bench.keys.empty());
}

INSTANTIATE_TEST_SUITE_P(Keys, FieldEdit, ::testing::ValuesIn(edit_cases), CaseName{});

// The band's cells from the field's first column on.
void expect_band(const pc::Screen& s, const std::string& text, int cells, std::uint8_t attr) {
    for (int i = 0; i < cells; ++i) {
        const pc::Cell& cell = pc::cell_at(s, field_col + i, field_row);
        const char want = i < static_cast<int>(text.size()) ? text[static_cast<std::size_t>(i)] : ' ';
        ASSERT_EQ(cell.ch, static_cast<std::uint8_t>(want)) << "cell " << i;
        ASSERT_EQ(cell.attr, attr) << "cell " << i;
    }
}

// End and Ins take two reads each, so End is reads 0 and 1, Ins 2 and 3, x 4 and Enter 5. The
// effect of a key shows at the read after it: the column after End in 2, the insert cursor in 4,
// the column after x in 5.
TEST(FieldEditor, PaintsTheBandWhileEditingAndAfterEnter) {
    pc::TestBench& bench = pc::start_test();
    bench.press("End Ins x Enter");
    char info[10] = "NET";
    pc::gotoxy(field_col, field_row);
    setup::input(info, 10, 0, 0);

    const pc::Screen& editing = bench.reads[0].screen;
    expect_band(editing, "NET", 9, colour_attribute(yellow, blue));
    EXPECT_EQ(pc::cell_at(editing, field_col + 9, field_row).attr, 0x07) << "the band is length - 1 cells";
    EXPECT_EQ(editing.col, field_col);
    EXPECT_EQ(editing.cursor, pc::CursorShape::normal);
    EXPECT_EQ(bench.reads[2].screen.col, field_col + 3);
    EXPECT_EQ(bench.reads[2].screen.cursor, pc::CursorShape::normal);
    EXPECT_EQ(bench.reads[4].screen.cursor, pc::CursorShape::solid) << "insert mode shows the solid cursor";
    EXPECT_EQ(bench.reads[5].screen.col, field_col + 4);

    const pc::Screen& after = pc::pc_screen();
    expect_band(after, "NETx", 9, colour_attribute(light_red, black));
    EXPECT_EQ(after.col, field_col + 9) << "the next label goes right of the band";
    EXPECT_EQ(after.row, field_row);
}

TEST(FieldEditor, StoredControlBytesPaintBlankAndStay) {
    // The literal is split because D is a hex digit and would be read as part of the \x7f escape.
    // A control byte takes one blank cell, so 12 bytes fill 12 cells.
    const std::string stored = "A\nB\rC\b\a\x01\x1b\x1f\x7f" "D";
    const std::string band = "A B C      D";
    for (const int show : {1, 0}) {
        pc::TestBench& bench = pc::start_test();
        if (!show) bench.press("Enter");
        char info[40] = {};
        std::memcpy(info, stored.data(), stored.size());
        pc::gotoxy(field_col, field_row);
        setup::input(info, 40, 0, show);
        if (!show) expect_band(bench.reads[0].screen, band, 39, colour_attribute(yellow, blue));
        expect_band(pc::pc_screen(), band, 39, colour_attribute(light_red, black));
        EXPECT_EQ(pc::pc_screen().row, field_row) << show;
        EXPECT_EQ(std::string(info), stored) << show;
    }
}

TEST(FieldEditor, ShowPassPaintsWithoutReadingAKey) {
    pc::start_test();
    char info[40] = "C:\\PCB\\GEN\\CNFN";
    pc::gotoxy(field_col, field_row);
    setup::input(info, 40, 1, 1);  // a key read would throw: the script is empty
    expect_band(pc::pc_screen(), info, 39, colour_attribute(light_red, black));
    // Unlike an edit, which ends right of the band, a show pass leaves the cursor on the first
    // column.
    EXPECT_EQ(pc::pc_screen().col, field_col);
    EXPECT_EQ(pc::pc_screen().row, field_row);
}

}  // namespace
}  // namespace vx::test
