/*
 * Drives the setup program's conference table from a script and checks what it shows and what it
 * leaves in VORNEX.DAT. Most tests write the file with dat(), queue keys or mouse events on the
 * bench, call run() and then compare captured screens, tones, reported failures and file bytes.
 * Keys must be queued before the run, since the table reads them while it runs. The bench records
 * a screen at each key byte read, and arrow, page and function keys take two bytes where Enter and
 * Esc take one, so screen indexes count bytes and not keys. setup::state and the bench are shared
 * with the table and are started afresh between runs.
 */
#include <array>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "conference_table.h"
#include "console.h"
#include "cp437.h"
#include "session.h"
#include "setup.h"
#include "setup_state.h"
#include "stalled_reader.h"
#include "test_bench.h"
#include "test_support.h"

namespace vx::test {
namespace {

constexpr std::uint8_t frame_attr = 0x0B;  // the data box frame of these tests: light cyan
constexpr std::uint8_t cursor_attr = 0xF4;
// Byte 26 is the right arrow of code page 437. The help text on row 24 holds the same byte in
// another colour, so the cursor is recognised by character and attribute together.
constexpr char cursor_char = 26;

// The name repeats the number, so a name read from the screen tells which record a row shows.
ConfigData conference(int n) { return make_record(n, ("CONF" + std::to_string(n)).c_str()); }

// Records 0 to count - 1 laid end to end as in the file; a count of 0 gives an empty string, hence
// an empty file.
std::string conferences(int count) {
    std::string bytes;
    for (int n = 0; n < count; ++n) bytes += bytes_of(conference(n));
    return bytes;
}

// Screen columns count from 1 and string indexes from 0, so column 8 of the row is character 7 of
// the result. The text is copied into the string before the local buffer goes.
std::string row_of(const pc::Screen& screen, int row) {
    std::array<char, 80> buffer;
    return std::string(pc::row_text(screen, row, buffer));
}

// The conference name shown in a table row.
std::string name_on(const pc::Screen& screen, int row) {
    // Characters 7 to 19 are columns 8 to 20, the name cell between its bars. The cut at the first
    // blank drops the padding, but would also shorten a name with a blank in it, so "CONF 12"
    // would come back as "CONF".
    std::string name = row_of(screen, row).substr(7, 13);
    return name.substr(0, name.find(' '));
}

// The table column 1-7 under the table cursor, by where the arrow stands; 0 for none.
int cursor_column_on(const pc::Screen& screen, int row) {
    // The bars to the left of the seven cells. The arrow replaces the bar in front of the current
    // cell, so the last bar, at column 79, is not among them.
    constexpr int columns[] = {1, 7, 21, 51, 61, 67, 73};
    for (int col = 0; col < 7; ++col) {
        const pc::Cell& cell = pc::cell_at(screen, columns[col], row);
        if (cell.ch == cursor_char && cell.attr == cursor_attr) return col + 1;
    }
    return 0;
}

// The row of the table cursor, 0 for none.
int cursor_row_on(const pc::Screen& screen) {
    // Scans from the top and returns the first row with an arrow, so a second arrow left standing
    // further down would not show here.
    for (int row = 1; row <= 25; ++row)
        if (cursor_column_on(screen, row) != 0) return row;
    return 0;
}

// A colour code is four characters such as "@X1E" and a closing NUL; the NUL is left out so that
// the result compares with a plain literal.
std::string code(const ColourCode& field) { return std::string(field, 4); }

class TableTest : public ScratchDir {
protected:
    // The base class goes first because dat() and file() build their paths from its directory. A
    // test that loops over cases calls pc::start_test() again itself, since this runs once per
    // test.
    void SetUp() override {
        ScratchDir::SetUp();
        bench = &pc::start_test();
        setup::state = {};
    }
    void dat(const std::string& bytes) { write_bytes(dir / "VORNEX.DAT", bytes); }
    std::string file() { return read_bytes(dir / "VORNEX.DAT"); }
    // Record n starts at byte n * 99, so record 3 is at 297. The file is read again on each call,
    // so the result is what is stored now and not what the table holds in memory.
    ConfigData record(int n) { return record_from<ConfigData>(file(), static_cast<std::size_t>(n) * 99); }

    // Runs the table over the keys queued on the bench.
    void run() {
        // Several tests run the table more than once, so nothing may carry over from the run
        // before. The reset has to come before the box colour is set, or it would wipe it.
        setup::state = {};
        // Gives the frame the colour 0x0B that frame_attr expects; the two have to change
        // together.
        set_code(setup::state.config.DataBoxClr, "@X0B");
        setup::configconf();
    }
    // Runs until the keys run out, then closes the file as a crash would not:
    // what is in the file then is what the keys wrote, Esc's write left out.
    void run_without_esc() {
        setup::state = {};
        set_code(setup::state.config.DataBoxClr, "@X0B");
        // The table asks for another key when the script is used up, and the bench answers with
        // this exception. Had the table ended by itself, the check would fail.
        EXPECT_THROW(setup::configconf(), pc::ScriptEnded);
        pc::dos_close(setup::state.data_i);
        pc::dos_close(setup::state.data_o);
    }
    // The screen as it was when the last key (Esc) was read.
    const pc::Screen& last_screen() const { return bench->reads.back().screen; }
    // The screen when the key byte `index` was read.
    const pc::Screen& screen_at(std::size_t index) const { return bench->reads.at(index).screen; }

    // Points at the bench of the current run and is replaced by each pc::start_test() in a loop
    // over cases, so that keys, reads, tones and failures are not mixed between cases.
    pc::TestBench* bench = nullptr;
};

// One record has a different colour in each of its seven cells, so a colour applied to the wrong
// cell, or spilling over a bar, is seen at the exact column.
TEST_F(TableTest, DrawsRowsFrameAndFixedLines) {
    ConfigData third = make_record(2, "SUPPORT", "Help here", "FidoNet", 12, 3, 0);
    set_code(third.NumberColor, "@X1E");
    set_code(third.NameColor, "@X2A");
    set_code(third.DescColor, "@X3B");
    set_code(third.NetColor, "@X9F");
    set_code(third.BltColor, "@X4C");
    set_code(third.DirColor, "@X5D");
    set_code(third.DoorColor, "@X6F");
    // Seven records in order: 0 and 1 plain, the coloured one as number 2, and then 3 to 6, which
    // are what remains of conferences(7) after its first 297 bytes. Record 2 therefore appears on
    // row 3.
    dat(bytes_of(conference(0)) + bytes_of(conference(1)) + bytes_of(third) + conferences(7).substr(3 * 99));
    bench->press("Esc");
    run();
    const pc::Screen& s = last_screen();

    EXPECT_EQ(row_of(s, 3), pc::utf8_to_cp437("│   2 │SUPPORT      │Help here                    │FidoNet  │  12 │   3 │   0 │ "));
    const struct {
        int from, to;
        std::uint8_t attr;
    } spans[] = {
        {1, 1, frame_attr}, {2, 6, 0x1E}, {7, 7, frame_attr}, {8, 20, 0x2A}, {21, 21, frame_attr},
        {22, 50, 0x3B}, {51, 51, frame_attr}, {52, 60, 0x9F}, {61, 61, frame_attr}, {62, 66, 0x4C},
        {67, 67, frame_attr}, {68, 72, 0x5D}, {73, 73, frame_attr}, {74, 78, 0x6F}, {79, 79, frame_attr},
    };
    // The spans cover columns 1 to 79 without a gap, so each column of the row is compared, bars
    // included.
    for (const auto& span : spans)
        for (int col = span.from; col <= span.to; ++col) EXPECT_EQ(pc::cell_at(s, col, 3).attr, span.attr) << col;

    const std::string closing = pc::utf8_to_cp437("└─────┴─────────────┴─────────────────────────────┴─────────┴─────┴─────┴─────┘ ");
    EXPECT_EQ(row_of(s, 7).substr(0, 21), pc::utf8_to_cp437("│   6 │CONF6        │"));
    EXPECT_EQ(row_of(s, 8), closing);
    EXPECT_EQ(pc::cell_at(s, 40, 8).attr, frame_attr);
    // Seven records fill rows 1 to 7 and the closing line takes row 8; what is left of the record
    // area and the prompt row 21 must be blank.
    for (int row = 9; row <= 21; ++row) EXPECT_EQ(row_of(s, row), std::string(80, ' ')) << row;

    const struct {
        int row;
        std::string text;
        std::uint8_t attr;
    } fixed[] = {
        {22, pc::utf8_to_cp437("│Conf#│Name         │Description                  │NetId    │Blts │Dirs │Doors│ "), 0x70},
        {23, closing, 0x70},
        {24, "  F1/F2=Foreground    F3/F4=Background    PgUp/PgDn=Page      \x1B\x1A\x18\x19=Move Cursor  ", 0x1F},
        {25, "  F5=Edit Boxes       F6=Paint Confs      F7=Assign NetIDs    ESC=Quit & Save   ", 0x1F},
    };
    for (const auto& line : fixed) {
        EXPECT_EQ(row_of(s, line.row), line.text) << line.row;
        EXPECT_EQ(pc::cell_at(s, 79, line.row).attr, line.attr) << line.row;
        EXPECT_EQ(pc::cell_at(s, 80, line.row).attr, 0x07) << "column 80 stays empty";
    }
    // The table opens with the cursor on the first cell of the first row, and the hardware cursor
    // is hidden, as the arrow takes its place.
    EXPECT_EQ(cursor_column_on(s, 1), 1);
    EXPECT_EQ(cursor_row_on(s), 1);
    EXPECT_EQ(s.cursor, pc::CursorShape::hidden);
    // Esc leaves a cleared screen.
    EXPECT_EQ(row_of(pc::pc_screen(), 22), std::string(80, ' '));
}

TEST_F(TableTest, RowsAndColumnsWrap) {
    dat(conferences(7));
    // Up from row 1, Down from row 7, Down, PgDn refused; Left from 1 and Right from 7.
    bench->press("Up Down Down PgDn Left Right Esc");
    run();
    // Entry k is the position before key k has acted: entry 0 is the opening position, entry 1 the
    // result of Up, and the last one the position when Esc is read.
    const int rows[] = {1, 7, 1, 2, 2, 2, 2};
    const int cols[] = {1, 1, 1, 1, 1, 7, 1};
    // These keys take two bytes each, so key number k is first read at byte 2 * k. Esc is number 6
    // and is read at byte 12.
    for (std::size_t key = 0; key < std::size(rows); ++key) {
        const pc::Screen& s = screen_at(2 * key);
        EXPECT_EQ(cursor_row_on(s), rows[key]) << key;
        EXPECT_EQ(cursor_column_on(s, rows[key]), cols[key]) << key;
        EXPECT_EQ(row_of(s, 8)[0], '\xC0') << "still the first screen after key " << key;
    }
    // The arrow left behind turns back into the frame.
    EXPECT_EQ(pc::cell_at(screen_at(2), 1, 1), (pc::Cell{0xB3, frame_attr}));
    EXPECT_EQ(pc::cell_at(screen_at(12), 73, 2), (pc::Cell{0xB3, frame_attr}));
}

// A screen holds 20 records, so 45 records make screens starting at 0, 20 and 40, the last with 5
// rows. PgDn is refused on a screen that shows the closing line, and PgUp on the first screen.
TEST_F(TableTest, PagesThroughTwentyRecordsAScreen) {
    const struct {
        int records;
        const char* keys;
        int first_shown, rows_shown;
    } cases[] = {
        {39, "PgDn", 20, 19},
        {39, "PgDn PgDn", 20, 19},  // the data ended on that screen
        {45, "PgDn PgDn", 40, 5},
        {45, "PgDn PgDn PgUp PgUp", 0, 20},
        {45, "PgUp", 0, 20},
        {45, "Down Down PgDn", 20, 20},  // a new page starts at row 1
    };
    for (const auto& test : cases) {
        dat(conferences(test.records));
        // A new bench for each case, or last_screen() and the key queue would still hold what
        // earlier cases left.
        bench = &pc::start_test();
        bench->press(test.keys);
        bench->press("Esc");
        run();
        const pc::Screen& s = last_screen();
        EXPECT_EQ(name_on(s, 1), "CONF" + std::to_string(test.first_shown)) << test.keys;
        EXPECT_EQ(name_on(s, test.rows_shown), "CONF" + std::to_string(test.first_shown + test.rows_shown - 1))
            << test.keys;
        const char below = test.rows_shown < 20 ? '\xC0' : '\xB3';  // the closing line, or a record on row 20
        // With 20 rows shown there is no room for the closing line, so the check falls back to row
        // 20 itself, which must start with a bar. With 19 rows it looks for the corner on row 20.
        EXPECT_EQ(row_of(s, std::min(test.rows_shown + 1, 20))[0], below) << test.keys;
        EXPECT_EQ(cursor_row_on(s), 1) << test.keys;
    }
}

// The foreground runs from 0 to 31, where 16 and up means blinking: 30 is colour 14 with the blink
// bit, attribute 0x8E. The background runs from 0 to 7 and wraps both ways.
TEST_F(TableTest, FunctionKeysStepTheWorkingColour) {
    dat(conferences(3));
    // After a move the colour is 7 on 0; F1 eight times, then F2 past 31.
    bench->press("Down F1 F1 F1 F1 F1 F1 F1 F1 F2 F2 Esc");
    run();
    // Expected colour of the cell after n colour keys. Seven F1 go from 7 down to 0 and the eighth
    // goes on to 30, not 31. The first F2 then gives 31, or 0x8F, and the second goes round to 0.
    const std::uint8_t attrs[] = {0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, 0x00, 0x8E, 0x8F, 0x00};
    // Down takes bytes 0 and 1, so the screen before the first colour key is at byte 2, and each
    // further key adds two. Column 4 lies in the number cell of row 2.
    for (std::size_t n = 0; n < std::size(attrs); ++n)
        EXPECT_EQ(pc::cell_at(screen_at(2 + 2 * n), 4, 2).attr, attrs[n]) << "after " << n << " keys";
    EXPECT_EQ(code(record(1).NumberColor), "@X00");
    EXPECT_EQ(code(record(0).NumberColor), "@X07");

    // One step from 7 on 0 in each direction, then full turns: seven F4 reach background 7 and the
    // eighth returns to 0, as do eight F3. Without a move first, F2 F2 would have carried on to 9.
    const struct {
        const char* keys;
        const char* code;
    } first_keys[] = {
        {"Down F2", "@X08"}, {"Down F1", "@X06"}, {"Down F3", "@X77"}, {"Down F4", "@X17"},
        {"Down F4 F4 F4 F4 F4 F4 F4", "@X77"}, {"Down F4 F4 F4 F4 F4 F4 F4 F4", "@X07"},
        {"Down F3 F3 F3 F3 F3 F3 F3 F3", "@X07"},
        // A move of the cursor starts again from 7 on 0.
        {"F2 F2 Down F2", "@X08"}, {"Down F2 F2 Right Left F2", "@X08"},
        {"Down Right Right Right F2", nullptr},  // column 4: NetColor
    };
    for (const auto& test : first_keys) {
        dat(conferences(3));
        bench = &pc::start_test();
        bench->press(test.keys);
        bench->press("Esc");
        run();
        // A null code marks the case whose cursor stands in column 4, where the paint goes into
        // NetColor instead of NumberColor.
        if (test.code) {
            EXPECT_EQ(code(record(1).NumberColor), test.code) << test.keys;
        } else {
            EXPECT_EQ(code(record(1).NetColor), "@X08") << test.keys;
        }
    }
}

// Painting changes the record in memory; the file gets it when the cursor goes to another record.
// Moves within the row, Enter and a refused PgUp do not leave the record, so the file keeps the
// old colour. Up from row 1 does leave it, by wrapping to the bottom row.
TEST_F(TableTest, WritesWhenTheCursorLeavesTheRecord) {
    const struct {
        const char* keys;
        bool written;  // record 0's painted name cell is in the file
    } cases[] = {
        {"Right F2 Down", true}, {"Right F2 Up", true}, {"Right F2 PgDn", true},
        {"Right F2", false}, {"Right F2 Left", false}, {"Right F2 Right", false}, {"Right F2 Enter", false},
        {"Right F2 PgUp", false},
    };
    for (const auto& test : cases) {
        dat(conferences(25));
        bench = &pc::start_test();
        bench->press(test.keys);
        // Esc would write the current record and hide the difference between the cases, so the
        // script stops without it.
        run_without_esc();
        EXPECT_EQ(code(record(0).NameColor), test.written ? "@X08" : "@X07") << test.keys;
    }
}

// Each of these ways makes the table draw its rows again from the file. If the current record were
// not written beforehand, its fresh paint would vanish from the screen and then from the file.
TEST_F(TableTest, PaintingShowsAgainAfterTheFileIsRead) {
    const struct {
        const char* keys;
        const char* typed;  // a range: both numbers
    } cases[] = {
        {"Right F2 Down Up", nullptr},
        {"Right F2 PgDn PgUp", nullptr},
        {"Right F2 F5 Esc", nullptr},  // Esc ends the box editor
        {"Right F2 F6", "5\r5\r"},
        {"Right F2 F7", "5\r5\r"},
    };
    for (const auto& test : cases) {
        dat(conferences(25));
        bench = &pc::start_test();
        bench->press(test.keys);
        if (test.typed) bench->type(test.typed);
        bench->press("Esc");
        run();
        // Redrawn from the file, not from the record in memory.
        EXPECT_EQ(pc::cell_at(last_screen(), 10, 1).attr, 0x08) << test.keys;
        EXPECT_EQ(pc::cell_at(last_screen(), 10, 2).attr, 0x07) << test.keys;
        EXPECT_EQ(code(record(0).NameColor), "@X08") << test.keys;
    }
}

// Enter opens an editor in the description and NetId columns, 3 and 4. In columns 1, 2, 5, 6 and 7
// it sounds the tone and changes nothing, which makes the five tones of the first run.
TEST_F(TableTest, EnterEditsTextColumnsAndSoundsElsewhere) {
    dat(conferences(3));
    bench->press("Enter Right Enter Right Right Right Enter Right Enter Right Enter Esc");
    run();
    EXPECT_EQ(bench->tones, std::vector<pc::Tone>(5, pc::Tone{200, 100}));
    EXPECT_EQ(file(), conferences(3));

    dat(conferences(3));
    bench = &pc::start_test();
    bench->press("Down Right Right Enter");
    // The cell holds 29 characters. The first 28, up to "description", fit; the rest overwrite the
    // last position one after another, which leaves the final "t" of "fit" there.
    bench->type("Local chat and a description too long to fit");
    bench->press("Enter Right Enter");
    bench->type("FidoNet");
    bench->press("Enter Esc");
    run();
    // Typing on at the last cell keeps replacing it.
    EXPECT_EQ(text_of(record(1).Descript), "Local chat and a descriptiont");
    EXPECT_EQ(text_of(record(1).NetId), "FidoNet");
    EXPECT_TRUE(bench->tones.empty());
    const pc::Screen& s = last_screen();
    EXPECT_EQ(row_of(s, 2).substr(21, 29), "Local chat and a descriptiont");
    // Characters 51 to 60 are the nine columns of the NetId cell and the bar behind it, so this
    // also shows that the editor left the bar alone.
    EXPECT_EQ(row_of(s, 2).substr(51, 10), "FidoNet  \xB3");
    EXPECT_EQ(s.cursor, pc::CursorShape::hidden);
    EXPECT_EQ(cursor_column_on(s, 2), 4);
}

// F7 copies the NetId of the current record, here "Fido" of record 3, to the conferences between
// two typed numbers, both included.
TEST_F(TableTest, AssignsOneNetIdOverARange) {
    const struct {
        const char* typed;
        int first, last;  // the conferences given the NetId
    } cases[] = {
        {"\r\r", 0, 0},
        {"12\r10\r", 1, 0},
        {"5\r999\r", 5, 19},
        {"-3\r2\r", 0, 2},
        {"x\r1\r", 0, 1},
    };
    for (const auto& test : cases) {
        std::string bytes = conferences(20);
        ConfigData current = make_record(3, "CONF3", "", "Fido");
        bytes.replace(3 * 99, 99, bytes_of(current));
        dat(bytes);
        bench = &pc::start_test();
        bench->press("Down Down Down F7");
        bench->type(test.typed);
        bench->press("Esc");
        run();
        const std::string after = file();
        // A range that runs past the last conference must not lengthen the file.
        ASSERT_EQ(after.size(), 20u * 99) << test.typed;
        for (int n = 0; n < 20; ++n) {
            const bool in_range = n >= test.first && n <= test.last;
            // Record 3 has the NetId from the beginning, so it is expected there whether or not
            // the range covers it.
            EXPECT_EQ(text_of(record(n).NetId), in_range ? "Fido" : n == 3 ? "Fido" : "") << test.typed << " " << n;
            // On the screen drawn after the range, the last one included.
            EXPECT_EQ(row_of(last_screen(), n + 1).substr(51, 4), in_range || n == 3 ? "Fido" : "    ")
                << test.typed << " " << n;
        }
    }
    // Three Down and F7 make eight bytes, so byte 8 is the first one read by the prompt. The NetId
    // stands in the sample colour up to column 22, and the prompt text goes on in 0x07.
    EXPECT_EQ(row_of(screen_at(8), 21).substr(0, 43), "Current Net: Fido          NetID From Conf#");
    EXPECT_EQ(pc::cell_at(screen_at(8), 22, 21).attr, 0x1F);
    EXPECT_EQ(pc::cell_at(screen_at(8), 23, 21).attr, 0x07);
}

TEST_F(TableTest, AssigningAnEmptyNetIdEmptiesTheRange) {
    std::string bytes;
    for (int n = 0; n < 5; ++n) bytes += bytes_of(make_record(n, "C", "", "Fido"));
    ConfigData current = make_record(0, "C");
    // Record 0, under the cursor, is the one without a NetId; the others start with "Fido", so an
    // emptied field can be told from one that was empty before.
    bytes.replace(0, 99, bytes_of(current));
    dat(bytes);
    bench->press("F7");
    // The first field is left empty and counts as 0, so the range is 0 to 3 and record 4 has to
    // keep its NetId.
    bench->type("\r3\r");
    bench->press("Esc");
    run();
    EXPECT_EQ(row_of(screen_at(2), 21).substr(0, 22), "Current Net:          ");
    for (int n = 0; n < 4; ++n) EXPECT_EQ(text_of(record(n).NetId), "") << n;
    EXPECT_EQ(text_of(record(4).NetId), "Fido");
    // The NUL goes in; the bytes behind it stay.
    EXPECT_EQ(record(1).NetId[1], 'i');
}

// F6 puts the working colour into one column, the one under the cursor, for a range of
// conferences. Whole records are compared, so a byte changed in a neighbouring field is noticed
// too.
TEST_F(TableTest, PaintsOneColumnOverARange) {
    const struct {
        int records;
        const char* keys;  // moves and colour before F6
        const char* typed;
        int first, last;  // painted conferences
        // Byte offset of the colour field that should change, so one loop can serve the different
        // columns.
        std::ptrdiff_t field;
        const char* code;
    } cases[] = {
        {10, "Down Up F2", "\r\r", 0, 0, offsetof(ConfigData, NumberColor), "@X08"},
        {10, "F2", "5\r3\r", 1, 0, offsetof(ConfigData, NumberColor), "@X08"},
        {300, "F2", "0\r9999\r", 0, 299, offsetof(ConfigData, NumberColor), "@X08"},
        {10, "F2", "a\r1\r", 0, 1, offsetof(ConfigData, NumberColor), "@X08"},
        {10, "Right Right Right F2", "2\r4\r", 2, 4, offsetof(ConfigData, NetColor), "@X08"},
        {10, "Left F4", "-5\r1\r", 0, 1, offsetof(ConfigData, DoorColor), "@X17"},
        {10, "F1 F1 F1 F1 F1 F1 F1 F1 F3 F3 F3 F3 F3 F3 F3", "3\r3\r", 3, 3, offsetof(ConfigData, NumberColor), "@X9E"},
    };
    for (const auto& test : cases) {
        dat(conferences(test.records));
        bench = &pc::start_test();
        bench->press(test.keys);
        bench->press("F6");
        bench->type(test.typed);
        bench->press("Esc");
        run();
        const std::string after = file();
        ASSERT_EQ(after.size(), static_cast<std::size_t>(test.records) * 99) << test.typed;
        for (int n = 0; n < test.records; ++n) {
            ConfigData expected = conference(n);
            const bool painted = n >= test.first && n <= test.last;
            // Five bytes, because the stored code includes its closing NUL.
            if (painted) std::memcpy(reinterpret_cast<char*>(&expected) + test.field, test.code, 5);
            // The record under the cursor keeps its own painting too.
            const bool current = n == 0 && std::string(test.keys).find("Down") == std::string::npos;
            // Without a move, record 0 was painted by the colour keys themselves. When the range
            // does not cover it, it matches neither the plain record nor a ranged one and is left
            // out.
            if (current && !painted) continue;
            if (current) std::memcpy(reinterpret_cast<char*>(&expected) + test.field, test.code, 5);
            EXPECT_EQ(bytes_of(record(n)), bytes_of(expected)) << test.keys << " / " << test.typed << " " << n;
        }
    }
}

// The sample must show the working colour without its blink bit, 0x1E, while the records get the
// full 0x9E.
TEST_F(TableTest, RangePromptAndSample) {
    dat(conferences(3));
    // 30 on 1: yellow on blue, blinking; the sample does not blink.
    bench->press("F1 F1 F1 F1 F1 F1 F1 F1 F3 F3 F3 F3 F3 F3 F3 F6");
    bench->type("1\r2\r");
    bench->press("Esc");
    run();
    // Sixteen function keys make 32 bytes, and "1" with its Enter two more, so byte 34 is the
    // first read for the second number.
    const pc::Screen& prompt = screen_at(32 + 2);  // the second number being edited
    EXPECT_EQ(row_of(prompt, 21).substr(0, 49), " Current Color      Paint from Conf#1    to Conf#");
    EXPECT_EQ(pc::cell_at(prompt, 1, 21).attr, 0x1E);
    EXPECT_EQ(pc::cell_at(prompt, 15, 21).attr, 0x1E);
    EXPECT_EQ(pc::cell_at(prompt, 16, 21).attr, 0x07);
    EXPECT_EQ(pc::cell_at(prompt, 45, 21).attr, 0x07);
    EXPECT_EQ(code(record(1).NumberColor), "@X9E");
    EXPECT_EQ(code(record(2).NumberColor), "@X9E");
    // The table drawn afterwards shows them, and the prompt line is gone.
    EXPECT_EQ(pc::cell_at(last_screen(), 3, 3).attr, 0x9E);
    EXPECT_EQ(row_of(last_screen(), 21), std::string(80, ' '));
}

// The record under the cursor holds a typed description that has not been saved by a move when the
// range starts, and it lies inside that range. Both the text and the new colour have to survive: a
// range that took this record from an old file state would lose the text.
TEST_F(TableTest, RangeKeepsTheRecordUnderTheCursor) {
    dat(conferences(5));
    bench->press("Down Right Right Enter");
    bench->type("Edited");
    bench->press("Enter Left Left F2 F6");
    bench->type("0\r4\r");
    bench->press("Esc");
    run();
    EXPECT_EQ(text_of(record(1).Descript), "Edited");
    for (int n = 0; n < 5; ++n) EXPECT_EQ(code(record(n).NumberColor), "@X08") << n;
}

// The table can stand on a screen with no record: in an empty file, or after PgDn from a last
// screen that is exactly full, because 20 rows leave no closing line to stop it. There the editing
// and moving keys must do nothing.
TEST_F(TableTest, ScreenWithoutRecords) {
    const struct {
        int records;
        const char* keys;
    } cases[] = {
        {0, ""},
        {20, "PgDn"},
        {40, "PgDn PgDn"},
    };
    for (const auto& test : cases) {
        // Four bytes are too few for a record of 99, so they do not count as one, and they must
        // still be there afterwards.
        const std::string tail = "tail";
        dat(conferences(test.records) + tail);
        bench = &pc::start_test();
        bench->press(test.keys);
        // There is a single Esc, at the end. Had F5 opened the box editor, that Esc would have
        // closed the editor and the table would have run out of keys.
        bench->press("F1 F2 F3 F4 F5 F6 F7 Up Down Left Right Enter PgDn Esc");
        run();
        EXPECT_EQ(file(), conferences(test.records) + tail) << test.keys;
        EXPECT_TRUE(bench->tones.empty()) << test.keys;
        const pc::Screen& s = last_screen();
        EXPECT_EQ(row_of(s, 1).substr(0, 3), "\xC0\xC4\xC4") << test.keys;
        EXPECT_EQ(row_of(s, 2), std::string(80, ' ')) << test.keys;
        EXPECT_EQ(row_of(s, 21), std::string(80, ' ')) << "no range prompt: " << test.keys;
        EXPECT_EQ(cursor_row_on(s), 0) << test.keys;
    }

    // PgUp goes back to the last screen with records, and painting works there again.
    dat(conferences(20));
    bench = &pc::start_test();
    // The first F2 is pressed where there is no cell to paint. The result is @X08 and not @X09, so
    // that press has no effect on the colour used after PgUp.
    bench->press("PgDn F2 PgUp F2 Esc");
    run();
    EXPECT_EQ(cursor_row_on(last_screen()), 1);
    EXPECT_EQ(name_on(last_screen(), 20), "CONF19");
    EXPECT_EQ(code(record(0).NumberColor), "@X08");
    EXPECT_EQ(file().size(), 20u * 99);
}

// 50 bytes after the last whole record are neither shown, nor reached by the cursor, nor painted
// by a range that asks for 0 to 9999.
TEST_F(TableTest, RemainderAfterTheLastRecordIsNoRecord) {
    const std::string tail(50, '\x55');
    dat(conferences(7) + tail);
    // Up from row 1 wraps to the last record, which has to be row 7 and not a row made of the
    // remainder.
    bench->press("Up F2 F6");
    bench->type("0\r9999\r");
    bench->press("Esc");
    run();
    EXPECT_EQ(row_of(last_screen(), 8)[0], '\xC0');
    EXPECT_EQ(cursor_row_on(last_screen()), 7);
    const std::string after = file();
    ASSERT_EQ(after.size(), 7u * 99 + 50);
    EXPECT_EQ(after.substr(7 * 99), tail);
    for (int n = 0; n < 7; ++n) EXPECT_EQ(code(record(n).NumberColor), "@X08") << n;
}

// The frame columns of a table row, the cells' first and last columns
// between them, and the colour each cell is drawn in by the records below.
constexpr int bar_columns[] = {1, 7, 21, 51, 61, 67, 73, 79};
// Seven different colours, none equal to the frame's, so a cell drawn in its neighbour's colour is
// recognised.
constexpr std::uint8_t cell_attrs[] = {0x1E, 0x2A, 0x3B, 0x4C, 0x5D, 0x6F, 0x71};

// Takes the record by value and returns the painted copy. The field order follows the table
// columns, so entry i of cell_attrs belongs to column i + 1.
ConfigData coloured(ConfigData record) {
    ColourCode* fields[] = {&record.NumberColor, &record.NameColor, &record.DescColor, &record.NetColor,
                            &record.BltColor,    &record.DirColor,  &record.DoorColor};
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        char code[5];
        // Two hexadecimal digits with a leading zero keep the code at four characters, which with
        // the NUL fills the buffer exactly.
        std::snprintf(code, sizeof code, "@X%02X", cell_attrs[i]);
        set_code(*fields[i], code);
    }
    return record;
}

// Removes blanks at both ends and keeps those inside; text that is blank throughout gives "".
std::string trimmed(std::string text) {
    const auto first = text.find_first_not_of(' ');
    return first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Every cell of a record row between its own bars and in its own colour, the
// arrow only where a bar stands, and column 80 empty: the failure, or "".
std::string row_fault(const pc::Screen& s, int row, const ConfigData& record) {
    for (const int col : bar_columns) {
        const pc::Cell& cell = pc::cell_at(s, col, row);
        const bool bar = cell == pc::Cell{0xB3, frame_attr};
        // Column 79 closes the row and has no cell to its right, so an arrow there is a fault.
        const bool arrow = col != 79 && cell == pc::Cell{static_cast<std::uint8_t>(cursor_char), cursor_attr};
        if (!bar && !arrow) return "no frame at column " + std::to_string(col);
    }
    if (pc::cell_at(s, 80, row) != (pc::Cell{' ', 0x07})) return "column 80 written";
    const std::string text = row_of(s, row);
    const std::string wanted[] = {
        std::to_string(get(record.ConfNum)), std::string(text_of(record.ConfName)),
        std::string(text_of(record.Descript)), std::string(text_of(record.NetId)),
        std::to_string(get(record.TotBlt)),  std::to_string(get(record.TotDir)), std::to_string(get(record.TotDor)),
    };
    for (std::size_t cell = 0; cell < 7; ++cell) {
        const int from = bar_columns[cell] + 1, to = bar_columns[cell + 1] - 1;
        const std::string shown = text.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(to - from + 1));
        // Blanks around the value are ignored, so numbers at the right and texts at the left of
        // their cells go through the same comparison. A value that spilled over would already have
        // displaced a bar.
        if (trimmed(shown) != wanted[cell]) return "cell " + std::to_string(cell + 1) + " shows \"" + shown + "\"";
        for (int col = from; col <= to; ++col)
            if (pc::cell_at(s, col, row).attr != cell_attrs[cell]) return "colour at column " + std::to_string(col);
    }
    return "";
}

// A number cell is five columns wide with room for blanks: 999 is shown as " 999 ", 1234 gives up
// the left blank and 40009 both. Up to five characters the bars stay in place.
TEST_F(TableTest, NumberCellsGiveUpTheirBlanksAndKeepTheirColumns) {
    const struct {
        std::int32_t number;
        std::int16_t blt, dir, dor;
        const char* row;  // columns 1 to 79
    } cases[] = {
        {999, 999, 0, -1, "│ 999 │N            │                             │         │ 999 │   0 │  -1 │"},
        {1234, 1000, 9999, -100, "│1234 │N            │                             │         │1000 │9999 │-100 │"},
        {40009, 4000, 2989, 9150, "│40009│N            │                             │         │4000 │2989 │9150 │"},
        {-9999, 32767, -9999, 10000, "│-9999│N            │                             │         │32767│-9999│10000│"},
        // Six characters or more widen the row, which is cut at column 79.
        {100000, 1, -32768, 1, "│100000│N            │                             │         │   1 │-32768│   1"},
        {-2147483647 - 1, -32768, -32768, -32768,
         "│-2147483648│N            │                             │         │-32768│-3276"},
        {65534, 1, 2, 3, "│65534│N            │                             │         │   1 │   2 │   3 │"},
    };
    std::string bytes;
    for (const auto& test : cases)
        bytes += bytes_of(coloured(make_record(test.number, "N", "", "", test.blt, test.dir, test.dor)));
    dat(bytes);
    // The arrow stands on a digit of 100000 once, and leaves the digit behind.
    bench->press("Down Down Down Down Right Down Esc");
    run();
    const pc::Screen& s = last_screen();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const int row = static_cast<int>(i) + 1;
        const std::string shown = row_of(s, row);
        std::string wanted = pc::utf8_to_cp437(cases[i].row);
        // The last Down leaves the cursor on row 6, column 2, so the arrow covers screen column 7,
        // which is character 6 of the row. In this widened row that is a digit and not a bar.
        if (row == 6) wanted[6] = cursor_char;
        EXPECT_EQ(shown.substr(0, 79), wanted) << cases[i].number;
        EXPECT_EQ(pc::cell_at(s, 80, row), (pc::Cell{' ', 0x07})) << cases[i].number;
        // The other two numbers take more than five characters and push the bars aside, so
        // row_fault, which looks for them at fixed columns, cannot be used on them.
        if (cases[i].number > -10000 && cases[i].number < 100000) {
            EXPECT_EQ(row_fault(s, row, record(row - 1)), "") << cases[i].number;
        }
    }
    EXPECT_EQ(row_of(s, static_cast<int>(std::size(cases)) + 1).substr(0, 7), pc::utf8_to_cp437("└─────┴"));
    EXPECT_EQ(cursor_column_on(s, 6), 2);
}

// The table of a bench-sized BBS, read cell by cell on every screen a key
// meets: wide numbers must not move a cell, spill past column 79 or below row 20.
TEST_F(TableTest, EveryCellOfABigTableStaysInItsColumn) {
    // 65,535 records of 99 bytes make 6,487,965 bytes.
    constexpr int count = 65'535;
    std::string bytes;
    bytes.reserve(std::size_t{count} * sizeof(ConfigData));
    for (int n = 0; n < count; ++n) {
        // Values chosen to fill the cells: 29 characters of description, nine of NetId, bulletin
        // counts up to 32767 and directory counts down to -9999. The empty texts in between show
        // that nothing of a longer neighbour remains.
        ConfigData record = make_record(n, ("CONF " + std::to_string(n)).c_str(), n % 3 ? "" : "Twenty-nine characters long..",
                                        n % 2 ? "" : "NET123456", static_cast<std::int16_t>(n % 32768),
                                        static_cast<std::int16_t>(-(n % 10000)), static_cast<std::int16_t>(n * 37 % 10000));
        bytes += bytes_of(coloured(record));
    }
    dat(bytes);
    bench->press("End Up Down Down Up Left Left Left Left Left Left Left Right Home PgDn Down PgUp F9");
    bench->type("10000\r");
    bench->press("Down Up Right Right Right Right F9");
    bench->type("40009\r");
    bench->press("Left Up PgDn PgUp Down");
    bench->mouse({pc::MouseEvent::Kind::click, 79, 20});
    bench->mouse({pc::MouseEvent::Kind::click, 1, 2});
    bench->press("End Down Up Esc");
    run();

    const std::string closing = pc::utf8_to_cp437("└─────┴─────────────┴─────────────────────────────┴─────────┴─────┴─────┴─────┘ ");
    const std::string head = pc::utf8_to_cp437("│Conf#│Name         │Description                  │NetId    │Blts │Dirs │Doors│ ");
    std::set<int> firsts_seen;
    for (std::size_t read = 0; read < bench->reads.size(); ++read) {
        const pc::Screen& s = screen_at(read);
        int row = 1;
        // Stops at the closing line or after row 20. The number is taken from the name, since the
        // number cell is itself being checked, and then picks the record to compare with.
        for (; row <= 20 && row_of(s, row) != closing; ++row) {
            const std::string name = trimmed(row_of(s, row).substr(7, 13));
            ASSERT_TRUE(name.starts_with("CONF ")) << "read " << read << " row " << row << ": " << row_of(s, row);
            const int n = std::stoi(name.substr(5));
            if (row == 1) firsts_seen.insert(n);
            const std::string fault = row_fault(s, row, record_from<ConfigData>(bytes, std::size_t(n) * 99));
            EXPECT_EQ(fault, "") << "read " << read << " row " << row << ": " << row_of(s, row);
        }
        // The first step skips the closing line. On a full screen row is already 21 and the loop
        // does nothing.
        for (++row; row <= 20; ++row) EXPECT_EQ(row_of(s, row), std::string(80, ' ')) << "read " << read << " row " << row;
        const std::string prompt = row_of(s, 21);
        EXPECT_TRUE(prompt == std::string(80, ' ') || prompt.starts_with(" Find Conference ")) << "read " << read << ": " << prompt;
        EXPECT_EQ(row_of(s, 22), head) << "read " << read;
        EXPECT_EQ(row_of(s, 23), closing) << "read " << read;
    }
    // The screens meant to be met were: End's, Home's, and those of F9's numbers.
    EXPECT_EQ(firsts_seen, (std::set<int>{0, 20, 10000, 40000, 40020, 65520})) << "";
    EXPECT_EQ(row_of(screen_at(2), 16), closing) << "End: 65520 to 65534, then the closing line";
}

TEST_F(TableTest, PagesPastThirtyTwoThousandBlocksAreReached) {
    // Record 327,680 is the first of block 32,768, one past what 16 bits hold. Sparse, so it costs no disk.
    constexpr std::int32_t far = 327'680;
    dat("");
    // Enlarging the file leaves zero bytes between the records written below. The 40 records from
    // 327,680 on make two full screens.
    fs::resize_file(dir / "VORNEX.DAT", std::uintmax_t{far + 40} * sizeof(ConfigData));
    {
        // Opened for reading as well as writing, because opening for output alone would cut the
        // file to nothing. The block ends the stream, and so flushes it, before the table opens
        // the file.
        std::fstream out(dir / "VORNEX.DAT", std::ios::binary | std::ios::in | std::ios::out);
        for (const std::int32_t n : {far - 20, far, far + 20}) {
            out.seekp(std::streamoff{n} * static_cast<std::streamoff>(sizeof(ConfigData)));
            out << bytes_of(conference(n));
        }
    }
    // Keeps the memory down over more than 16,000 key presses. The last eight of the eleven final
    // bytes remain, so index 0 is the second byte of F1, index 3 the first byte of the PgUp after
    // PgDn, and index 7 is Esc.
    bench->reads_kept = 8;
    // A block is ten records and a screen two blocks, so the loop presses PgDn 16,384 times, and
    // 16,384 * 20 = 327,680.
    for (std::int32_t page = 0; page < far / 10; page += 2) bench->press(pc::Key::pgdn);
    bench->press("Up F1 PgDn PgUp PgUp Esc");
    run();
    // Numbers this wide shift the row: the name is found wherever it stands.
    const auto shows = [this](std::size_t read, const char* name) {
        return row_of(screen_at(read), 1).find(std::string("\xB3") + name + " ") != std::string::npos;
    };
    EXPECT_TRUE(shows(0, "CONF327680")) << row_of(screen_at(0), 1);
    EXPECT_TRUE(shows(3, "CONF327700")) << "after PgDn: " << row_of(screen_at(3), 1);
    EXPECT_TRUE(shows(7, "CONF327660")) << "after PgUp: " << row_of(screen_at(7), 1);
    ConfigData painted{};
    std::ifstream in(dir / "VORNEX.DAT", std::ios::binary);
    // Up wrapped from row 1 to row 20 of the far screen, which is record 327,680 + 19. Reading
    // that one record avoids loading the whole file as record() does.
    in.seekg(std::streamoff{far + 19} * static_cast<std::streamoff>(sizeof(ConfigData)));
    ASSERT_TRUE(in.read(reinterpret_cast<char*>(&painted), sizeof painted));
    EXPECT_EQ(text_of(painted.NumberColor), "@X06") << "F1 painted the last row of the far screen";
}

// End goes to the last record and keeps the column; Home goes to the first. With 45 records the
// last is number 44, row 5 of the screen that starts at 40; with 40 it is number 39, row 20 of the
// screen that starts at 20.
TEST_F(TableTest, HomeAndEndReachTheFirstAndLastConference) {
    const struct {
        int records;
        const char* keys;
        int first_shown, row, col;
        bool left_painted;  // record 0 was painted before the move
    } cases[] = {
        {45, "Right Right F2 End", 40, 5, 3, true},
        {45, "End Home", 0, 1, 1, false},
        {45, "PgDn Down End Up Home", 0, 1, 1, false},
        {40, "PgDn PgDn End", 20, 20, 1, false},  // from the screen past the last record
        {7, "Right F2 End", 0, 7, 2, true},       // on the screen already
        {0, "End Home", -1, 0, 0, false},
    };
    for (const auto& test : cases) {
        dat(conferences(test.records));
        bench = &pc::start_test();
        bench->press(test.keys);
        // The colour starts again at 7 on 0: F2 gives 8, not the 9 it would go on to.
        bench->press("F2 Esc");
        run();
        const pc::Screen& s = last_screen();
        EXPECT_EQ(cursor_row_on(s), test.row) << test.keys;
        // An empty file has no record to read back, so the checks end with the absent cursor.
        if (test.records == 0) continue;
        EXPECT_EQ(name_on(s, 1), "CONF" + std::to_string(test.first_shown)) << test.keys;
        EXPECT_EQ(cursor_column_on(s, test.row), test.col) << test.keys;
        // Picks the colour field of the column the cursor ended in. Three fields are enough for
        // the columns used in the cases.
        const auto painted = [&](int n) {
            const ConfigData r = record(n);
            const ColourCode* fields[] = {&r.NumberColor, &r.NameColor, &r.DescColor};
            return code(*fields[test.col - 1]);
        };
        EXPECT_EQ(painted(test.first_shown + test.row - 1), "@X08") << test.keys;
        // The record left behind is written first, as an arrow key writes it.
        if (test.left_painted) {
            EXPECT_EQ(painted(0), "@X08") << test.keys;
        }
    }
}

// F9 takes a number or a piece of text. A number beyond the file, even one too large for 32 bits,
// goes to the last conference; text is looked for in name, description and NetId.
TEST_F(TableTest, FindGoesToANumberOrTheNextText) {
    std::string bytes = conferences(45);
    bytes.replace(30 * 99, 99, bytes_of(make_record(30, "CONF30", "Ham Radio talk")));
    bytes.replace(7 * 99, 99, bytes_of(make_record(7, "CONF7", "", "FidoNet")));
    const struct {
        const char* keys;  // before F9
        const char* typed;
        int first_shown, row;
    } cases[] = {
        {"", "42\r", 40, 3},
        {"", "99999999999\r", 40, 5},  // past the end: the last conference
        {"", " radio \r", 20, 11},     // description, any case, blanks around it dropped
        {"", "fido\r", 0, 8},          // NetId
        {"Down", "conf1\r", 0, 11},    // the next one after the current, not the first
        {"End", "conf1\r", 0, 2},      // round past the end
    };
    for (const auto& test : cases) {
        dat(bytes);
        bench = &pc::start_test();
        bench->press(test.keys);
        // Right puts the cursor in column 2, which the jump has to keep. F2 paints there once, so
        // @X08 after the jump, and not @X09, shows that the working colour was started again.
        bench->press("Right F2 F9");
        bench->type(test.typed);
        bench->press("F2 Esc");
        run();
        const pc::Screen& s = last_screen();
        EXPECT_EQ(name_on(s, 1), "CONF" + std::to_string(test.first_shown)) << test.typed;
        EXPECT_EQ(cursor_row_on(s), test.row) << test.typed;
        EXPECT_EQ(cursor_column_on(s, test.row), 2) << test.typed;
        EXPECT_EQ(row_of(s, 21), std::string(80, ' ')) << test.typed;
        EXPECT_EQ(code(record(test.first_shown + test.row - 1).NameColor), "@X08") << test.typed;
        EXPECT_TRUE(bench->tones.empty()) << test.typed;
    }

    // The prompt, and what it leaves when nothing is found or Esc is pressed:
    // the table as it was, the colour too (F2 goes on to 9).
    const struct {
        const char* typed;
        std::size_t tones;
    } stays[] = {{"no such text\r", 1}, {"42\x1b", 0}};
    for (const auto& test : stays) {
        dat(bytes);
        bench = &pc::start_test();
        bench->press("Down Right F2 F9");
        bench->type(test.typed);
        bench->press("F2 Esc");
        run();
        // Four two-byte keys and two typed characters come before byte 10, so the prompt is seen
        // while its field is in use.
        const pc::Screen& prompt = screen_at(8 + 2);
        EXPECT_EQ(row_of(prompt, 21).substr(0, 36), " Find Conference     Number or text:");
        EXPECT_EQ(pc::cell_at(prompt, 2, 21).attr, 0x1F);
        EXPECT_EQ(pc::cell_at(prompt, 20, 21).attr, 0x07);
        EXPECT_EQ(pc::cell_at(prompt, 37, 21).attr, 0x1E);
        EXPECT_EQ(bench->tones.size(), test.tones) << test.typed;
        EXPECT_EQ(cursor_row_on(last_screen()), 2) << test.typed;
        EXPECT_EQ(row_of(last_screen(), 21), std::string(80, ' ')) << test.typed;
        EXPECT_EQ(code(record(1).NameColor), "@X09") << test.typed;
        EXPECT_EQ(code(record(0).NameColor), "@X07") << test.typed;
    }
}

// The current record may differ from the file while it is being edited, and the search has to use
// the edited one. The second case makes the opposite check: the file still has "FidoNet", seven
// Del removed it from the row, so "fido" is not found and the tone sounds.
TEST_F(TableTest, FindReadsTheCurrentRowAsTheScreenShowsIt) {
    std::string bytes = conferences(45);
    bytes.replace(7 * 99, 99, bytes_of(make_record(7, "CONF7", "", "FidoNet")));
    // F9 searches from the record after the current one, and meets it last.
    const struct {
        const char* name;
        const char* keys;   // to the row, and into its editor
        const char* typed;  // there, then F9 and `sought`
        const char* sought;
        std::size_t tones;
    } cases[] = {
        {"typed, not saved yet", "Down Right Right Enter", "Zebra\r", "zebra\r", 0},
        {"replaced, not saved yet", "Down Down Down Down Down Down Down Right Right Right Enter Del Del Del Del Del Del Del",
         "Other\r", "fido\r", 1},
    };
    for (const auto& test : cases) {
        dat(bytes);
        bench = &pc::start_test();
        bench->press(test.keys);
        bench->type(test.typed);
        bench->press("F9");
        bench->type(test.sought);
        bench->press("Esc");
        run();
        EXPECT_EQ(bench->tones.size(), test.tones) << test.name;
    }
}

// The fields are four columns wide while the highest number is at most 9999 and five from 10,001
// records on. With 10,000 records the last number is still 9999, with 10,001 it is 10000.
TEST_F(TableTest, RangeFieldsHoldTheLastConferenceNumber) {
    const struct {
        int records;
        const char* typed;
        int first, last;  // painted
        const char* prompt;  // row 21 while the second number is edited
    } cases[] = {
        {45, "1\r2\r", 1, 2, " Current Color      Paint from Conf#1    to Conf#"},
        {10000, "9998\r99999\r", 9998, 9999, " Current Color      Paint from Conf#9998 to Conf#"},
        {10001, "10000\r10000\r", 10000, 10000, " Current Color      Paint from Conf#10000 to Conf#"},
        {20000, "19990\r19999\r", 19990, 19999, " Current Color      Paint from Conf#19990 to Conf#"},
    };
    for (const auto& test : cases) {
        dat(conferences(test.records));
        bench = &pc::start_test();
        bench->press("F2 F6");
        bench->type(test.typed);
        bench->press("Esc");
        run();
        const std::string prompt = test.prompt;
        // The words "to Conf#" appear when the second number is asked for, so the first read that
        // shows them is the one wanted, however many digits were typed before.
        const auto editing = std::find_if(bench->reads.begin(), bench->reads.end(), [&](const pc::KeyRead& read) {
            return row_of(read.screen, 21).find("to Conf#") != std::string::npos;
        });
        ASSERT_NE(editing, bench->reads.end()) << test.records;
        EXPECT_EQ(row_of(editing->screen, 21).substr(0, prompt.size()), prompt) << test.records;
        // The second field starts right after " to Conf#", and is as wide as the first.
        const int second = static_cast<int>(prompt.size()) + 1;
        const int width = test.records > 10000 ? 5 : 4;
        EXPECT_EQ(pc::cell_at(editing->screen, second, 21).attr, 0x1E) << test.records;
        EXPECT_EQ(pc::cell_at(editing->screen, second + width - 1, 21).attr, 0x1E) << test.records;
        EXPECT_EQ(pc::cell_at(editing->screen, second + width, 21).attr, 0x07) << test.records;
        for (const int n : {test.first - 1, test.first, test.last, test.last + 1}) {
            // Checks both edges of the range and their neighbours. Record 0 is skipped because F2
            // painted it before the range, and numbers past the end have no record.
            if (n < 1 || n >= test.records) continue;
            const bool painted = n >= test.first && n <= test.last;
            EXPECT_EQ(code(record(n).NumberColor), painted ? "@X08" : "@X07") << test.records << " " << n;
        }
    }
}

// A click on a cell, or on the bar to its left, moves the cursor there and starts the colour again
// at 7 on 0. The wheel pages and, unlike a click on another cell, keeps the working colour.
TEST_F(TableTest, ClickMovesTheCursorAndTheWheelPages) {
    using Kind = pc::MouseEvent::Kind;
    const struct {
        const char* name;
        int records;
        pc::MouseEvent event;
        int first_shown, row, col;
        std::ptrdiff_t field;  // painted by the F2 after the event, with the code it gets
        const char* code;
    } cases[] = {
        {"another row", 45, {Kind::click, 25, 3}, 0, 3, 3, offsetof(ConfigData, DescColor), "@X08"},
        {"the frame left of a cell", 45, {Kind::click, 61, 1}, 0, 1, 5, offsetof(ConfigData, BltColor), "@X08"},
        {"the last cell", 45, {Kind::click, 79, 20}, 0, 20, 7, offsetof(ConfigData, DoorColor), "@X08"},
        // Outside the records: nothing moves, and the working colour goes on.
        {"below the last record", 7, {Kind::click, 10, 8}, 0, 1, 1, offsetof(ConfigData, NumberColor), "@X09"},
        {"column 80", 45, {Kind::click, 80, 2}, 0, 1, 1, offsetof(ConfigData, NumberColor), "@X09"},
        {"the help lines", 45, {Kind::click, 10, 24}, 0, 1, 1, offsetof(ConfigData, NumberColor), "@X09"},
        {"the marked cell", 45, {Kind::click, 3, 1}, 0, 1, 1, offsetof(ConfigData, NumberColor), "@X09"},
        {"wheel down", 45, {Kind::wheel_down, 10, 5}, 20, 1, 1, offsetof(ConfigData, NumberColor), "@X09"},
        {"wheel up on the first screen", 45, {Kind::wheel_up, 10, 5}, 0, 1, 1, offsetof(ConfigData, NumberColor), "@X09"},
    };
    for (const auto& test : cases) {
        dat(conferences(test.records));
        bench = &pc::start_test();
        // Sets the working colour to 8 before the event, so the second F2 tells the two outcomes
        // apart: 8 if the colour was started again, 9 if it went on.
        bench->press("F2");
        bench->mouse(test.event);
        bench->press("F2 Esc");
        run();
        const pc::Screen& s = last_screen();
        EXPECT_EQ(name_on(s, 1), "CONF" + std::to_string(test.first_shown)) << test.name;
        EXPECT_EQ(cursor_row_on(s), test.row) << test.name;
        EXPECT_EQ(cursor_column_on(s, test.row), test.col) << test.name;
        const ConfigData landed = record(test.first_shown + test.row - 1);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&landed) + test.field, 4), test.code) << test.name;
        // The record left is written, as a key move writes it.
        EXPECT_EQ(code(record(0).NumberColor), test.code == std::string("@X08") || test.first_shown ? "@X08" : "@X09")
            << test.name;
    }
}

// Texts in the file may contain control bytes. Obeyed as line feed, carriage return or backspace
// they would move the output position, so the bar, the NetId, the next row and the heading are
// checked to be in place.
TEST_F(TableTest, ControlBytesInTextsKeepTheirCells) {
    const struct {
        const char* name;
        std::string descript;
    } cases[] = {
        {"line feeds", std::string(29, '\n')},
        {"carriage return", "ab\rcd"},
        {"backspace", "ab\bcd"},
        {"bell", "ab\acd"},
    };
    for (const auto& test : cases) {
        dat(bytes_of(make_record(0, "ZERO", test.descript.c_str(), "NET")) + bytes_of(conference(1)));
        bench = &pc::start_test();
        bench->press("Down Up Esc");
        run();
        const pc::Screen& s = last_screen();
        EXPECT_EQ(row_of(s, 1).substr(7, 4), "ZERO") << test.name;
        EXPECT_EQ(row_of(s, 1)[50], '\xB3') << test.name;
        EXPECT_EQ(row_of(s, 1).substr(51, 3), "NET") << test.name;
        EXPECT_EQ(name_on(s, 2), "CONF1") << test.name;
        EXPECT_EQ(row_of(s, 22).substr(0, 6), pc::utf8_to_cp437("│Conf#")) << test.name;
    }

    // The same NetId on the range prompt of F7.
    dat(bytes_of(make_record(0, "ZERO", "", "\n\n\n\n\n\r\b")));
    bench = &pc::start_test();
    bench->press("F7 Enter Enter Esc");
    run();
    // F7 takes bytes 0 and 1, so byte 2 is read with the prompt on the screen. The NetId field
    // there must be blanks of the usual width, or the words behind it would shift.
    const pc::Screen& prompt = screen_at(2);
    EXPECT_EQ(row_of(prompt, 21).substr(0, 43), "Current Net:               NetID From Conf#");
    EXPECT_EQ(row_of(prompt, 22).substr(0, 6), pc::utf8_to_cp437("│Conf#"));
}

TEST_F(TableTest, FailedWriteIsReported) {
    dat(conferences(7));
    // Writes beyond byte 400 fail, as on a full disk; records 5 and 6 lie there.
    bench->press("Down Down Down Down Down F2 Down Up Up Up Esc Enter");
    {
        // The limit is confined to this block, so it covers the run and not the checks that
        // follow.
        const FileSizeLimit full_disk(400);
        run();
    }

    const auto reported = std::find_if(bench->reads.begin(), bench->reads.end(), [](const pc::KeyRead& read) {
        return row_of(read.screen, 21).find("Error writing: VORNEX.DAT") != std::string::npos;
    });
    ASSERT_NE(reported, bench->reads.end());
    // Told at once, not only when the table closes: shown before Esc is read.
    const pc::Screen& at_esc = bench->reads.at(bench->reads.size() - 2).screen;
    EXPECT_EQ(row_of(at_esc, 21).substr(0, 56), " Error writing: VORNEX.DAT  Changes are not saved!      ");
    EXPECT_EQ(pc::cell_at(reported->screen, 2, 21).attr, 0x4F);
    EXPECT_EQ(bench->tones.at(0), (pc::Tone{200, 100}));
    // The report is seen during the table and an Enter is needed after Esc, yet the failure is
    // listed once.
    ASSERT_EQ(bench->failures.size(), 1u);
    EXPECT_NE(bench->failures[0].find("VORNEX.DAT"), std::string::npos) << bench->failures[0];
    EXPECT_EQ(file(), conferences(7)) << "nothing went past the limit";
}

// A reader that stalls (a stopped vornex) fails a write after a while, told
// as a failed write, instead of freezing the table; a range is not begun.
TEST_F(TableTest, StalledReaderFailsTheWrite) {
    dat(conferences(3));
    pc::forget_lock_file();
    StalledReader reader;
    // Without the reader holding the files the writes would succeed and the rest would prove
    // nothing, so the test stops here.
    ASSERT_TRUE(reader.held);
    // Three writes are tried: record 0 when Down leaves it, record 1 when F6 saves the current
    // one, and the range 0 to 2. Each has its own entry in the failure list.
    bench->press("F2 Down F6 0 Enter 2 Enter");
    run_without_esc();
    // The row left shows the record as the file keeps it, not the colour that was not saved.
    EXPECT_EQ(pc::cell_at(screen_at(4), 5, 1).attr, 0x07) << "read at F6";
    EXPECT_EQ(row_of(pc::pc_screen(), 21).substr(0, 56), " Error writing: VORNEX.DAT  Changes are not saved!      ");
    const std::string reading = "vornex: VORNEX.DAT and VORNEX.CFG are being read by vornex, process " + std::to_string(reader.pid);
    EXPECT_EQ(bench->failures, (std::vector<std::string>{reading + "; conference 0 is not saved",
                                                         reading + "; conference 1 is not saved",
                                                         reading + "; the range of conferences 0 to 2 is not saved"}));
    EXPECT_TRUE(setup::state.changes_lost) << "the run ends with status 1";
    EXPECT_EQ(file(), conferences(3));
    pc::forget_lock_file();
}

TEST_F(TableTest, RecordGoneFromTheFileIsNotWritten) {
    // The file shrinks behind the table to 5 records while the cursor moves down from record 4;
    // the handles are opened again so that the next read meets the file as it is now.
    dat(conferences(12));
    // Opens both handles the table works with, as configconf is not called here. A failed ASSERT
    // inside the lambda leaves just the lambda, not the test.
    const auto open_both = [] {
        ASSERT_TRUE(pc::dos_open(setup::state.data_i, "VORNEX.DAT", pc::OpenMode::read_write));
        ASSERT_TRUE(pc::dos_open(setup::state.data_o, "VORNEX.DAT", pc::OpenMode::read_write));
    };
    open_both();
    ASSERT_TRUE(setup::read_record(4));
    fs::resize_file(dir / "VORNEX.DAT", 5 * 99);
    open_both();
    EXPECT_FALSE(setup::read_record(5));
    // The record in memory is still number 4, as the read of 5 failed. Writing it now would
    // lengthen the file by a copy, so the call has to do nothing.
    setup::write_record(5);
    pc::dos_close(setup::state.data_i);
    pc::dos_close(setup::state.data_o);
    EXPECT_EQ(file().size(), 5u * 99) << "record 4 copied to where record 5 was";
    EXPECT_EQ(file(), conferences(5));
}

TEST_F(TableTest, NoRecordPastTheLastThatA32BitPositionReaches) {
    // Record 43,383,508 starts at 4,294,967,292; the next would start past 4 GiB, where
    // a 32-bit position wraps to record 0. Sparse, so it costs no disk.
    constexpr std::int32_t last = 43'383'508;
    dat(bytes_of(conference(0)));
    // Room for two records from this one on, so the refusal of the second comes from its position
    // and not from the end of the file. It would start at 4,294,967,391, which in 32 bits becomes
    // 95, inside record 0.
    fs::resize_file(dir / "VORNEX.DAT", std::uintmax_t{last + 2} * sizeof(ConfigData));
    ASSERT_TRUE(pc::dos_open(setup::state.data_i, "VORNEX.DAT", pc::OpenMode::read_write));
    ASSERT_TRUE(pc::dos_open(setup::state.data_o, "VORNEX.DAT", pc::OpenMode::read_write));
    EXPECT_TRUE(setup::read_record(last));
    EXPECT_FALSE(setup::read_record(last + 1));
    pc::dos_close(setup::state.data_i);
    pc::dos_close(setup::state.data_o);
}

// Here no move follows the paint, so the write comes with Esc, when the table is closing. It must
// still be reported, and the report stays until Enter.
TEST_F(TableTest, WriteThatFailsAtTheCloseIsReported) {
    // Records 0 to 4 fit below the limit; record 5, painted and left with Esc, does not.
    dat(conferences(7));
    bench->press("Down Down Down Down Down F2 Esc Enter");
    {
        const FileSizeLimit full_disk(5 * 99);
        run();
    }

    // An empty queue shows that Enter was read after Esc. Without the wait it would be left over
    // and the message would have gone by unseen.
    EXPECT_TRUE(bench->keys.empty()) << "the report waits for a key";
    EXPECT_NE(row_of(last_screen(), 21).find("Error writing: VORNEX.DAT"), std::string::npos) << row_of(last_screen(), 21);
    EXPECT_EQ(pc::cell_at(last_screen(), 2, 21).attr, 0x4F);
    EXPECT_FALSE(bench->tones.empty());
    EXPECT_EQ(bench->failures.size(), 1u);
    EXPECT_EQ(file(), conferences(7));
}

// No dat() call, so the directory has no data file. The table prints its message and returns
// before it reads the queued Esc, and it must not create the file.
TEST_F(TableTest, MissingFileIsReported) {
    bench->press("Esc");
    run();
    EXPECT_EQ(bench->stdout_text, "\n\nCan't find VORNEX.DAT!\n");
    EXPECT_TRUE(bench->reads.empty()) << "no key is awaited";
    EXPECT_FALSE(fs::exists(dir / "VORNEX.DAT"));
}

}  // namespace
}  // namespace vx::test
