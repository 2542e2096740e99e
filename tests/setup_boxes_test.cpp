/*
 * Checks the box preview and its colour editor cell by cell on the bench's screen. showboxes draws
 * from setup::state.config; paintbox lets keys and clicks change that config and saves it on Esc.
 * preview_runs lists the text and the colour field expected in each drawn cell, and
 * give_distinct_colours gives each field an attribute of its own, so attr_of and field_with_attr
 * can go from field to colour and back. The state is global and outlasts a run, so a case that
 * expects fresh settings must assign it first, and a bench with its clock set must be there before
 * drawing.
 */
#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <initializer_list>
#include <string>
#include <utility>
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

using Field = ColourCode ConfigFile::*;

// Where a colour field lies in the record, to name it in a failure.
std::ptrdiff_t offset_of(Field field) {
    static const ConfigFile probe{};
    return reinterpret_cast<const char*>(&(probe.*field)) - reinterpret_cast<const char*>(&probe);
}

constexpr pc::DateTime march_5th{2024, 3, 5, 9, 5, 7};
constexpr std::uint8_t mark_attr = colour_attribute(128 + red, light_grey);  // blinking
constexpr std::uint8_t grey = colour_attribute(light_grey, black);
constexpr std::uint8_t help_attr = colour_attribute(white, blue);
// Must differ from each attribute the preview draws. distinct_attr starts at 0x10, so index 74
// would be the first to collide with 0x5A.
constexpr std::uint8_t untouched = 0x5A;

// Takes exactly four characters, so the closing NUL stays out and a field of NULs still compares
// as four characters.
std::string code(const ColourCode& field) { return {field, 4}; }

// All colours start as @X07, and the editor tests lean on that: one F2 makes @X08, so a field that
// still reads @X07 was not touched.
ConfigFile settings(const char* bbs_name = "SAMPLE BBS") {
    ConfigFile cfg{};
    set_text(cfg.CnamesAtLoc, "C:\\PCB\\CNAMES.@@@");
    set_text(cfg.BBSName, bbs_name);
    set_text(cfg.CNFNLoc, "C:\\PCB\\GEN\\CNFN");
    set_text(cfg.PageSep, "@MORE@@CLS@");
    for (Field f : config_colour_fields) set_code(cfg.*f, "@X07");
    set(cfg.Totals, 1);
    return cfg;
}

// Every field a different colour, so a cell's attribute tells which field coloured it.
std::uint8_t distinct_attr(std::size_t index) { return static_cast<std::uint8_t>(0x10 + index); }
// Turns each attribute into a colour code in hexadecimal: index 0 gives "@X10" and index 15 gives
// "@X1F". The buffer holds these four characters and the NUL.
void give_distinct_colours(ConfigFile& cfg) {
    for (std::size_t i = 0; i < std::size(config_colour_fields); ++i) {
        char text[5];
        std::snprintf(text, sizeof text, "@X%02X", distinct_attr(i));
        set_code(cfg.*config_colour_fields[i], text);
    }
}
std::uint8_t attr_of(Field field) {
    for (std::size_t i = 0; i < std::size(config_colour_fields); ++i)
        if (config_colour_fields[i] == field) return distinct_attr(i);
    // No listed field has attribute 0, so a field missing from the list fails its comparison
    // instead of matching by chance.
    return 0;
}

// A frame line from `from` to `to`: its two ends, joints at the given columns, ─ between.
std::string frame(int from, int to, const char* left, const char* right, std::initializer_list<int> at = {},
                  const char* joint = "") {
    // The parts are UTF-8, so a line character takes several bytes here but one cell after
    // utf8_to_cp437. A frame from 1 to 28 is the left end, 26 characters for columns 2 to 27 and
    // the right end. Columns in the list count only when they lie strictly between the two ends.
    std::string line = left;
    for (int col = from + 1; col < to; ++col) line += std::find(at.begin(), at.end(), col) != at.end() ? joint : "─";
    return line + right;
}

// A blank, 11 places and a blank make 13 characters, which fill columns 47 to 59 between the bars
// at 46 and 60.
std::string total_cell() {
    char text[16];
    std::snprintf(text, sizeof text, " %11i ", 0);
    return text;
}

struct PreviewRun {
    int row, col;
    std::string utf8;
    Field field;
};

// The whole preview for settings(), the march_5th clock and totals of 0, with rows and columns
// from 1. In a row the runs join without a gap: row 6 is a bar, 33 + 10 + 34 = 77 characters and a
// bar, columns 1 to 79. Rows 11 and 12 are absent because nothing is drawn there. A change to the
// preview's layout must be made here too.
std::vector<PreviewRun> preview_runs() {
    const Field tb = &ConfigFile::TitleBoxClr, db = &ConfigFile::DataBoxClr, xb = &ConfigFile::TotalBoxClr;
    const Field lbl = &ConfigFile::TotText;
    std::vector<PreviewRun> runs = {
        {1, 28, frame(28, 52, "┌", "┐"), tb},
        {2, 1, frame(1, 28, "┌", "┤"), tb},
        {2, 29, "    D E T A I L E D    ", &ConfigFile::TitleColor},
        {2, 52, frame(52, 79, "├", "┐"), tb},
        {3, 1, "│", tb},
        {3, 2, "   Updated: 03/05/24      ", &ConfigFile::TimeColor},
        {3, 28, "│", tb},
        {3, 29, "  C O N F E R E N C E  ", &ConfigFile::TitleColor},
        {3, 52, "│", tb},
        {3, 53, "   Date: @SYSDATE@        ", &ConfigFile::SysColor},
        {3, 79, "│", tb},
        {4, 1, "│", tb},
        {4, 2, "        at: 09:05:07      ", &ConfigFile::TimeColor},
        {4, 28, "│", tb},
        {4, 29, "        M E N U        ", &ConfigFile::TitleColor},
        {4, 52, "│", tb},
        {4, 53, "   Time: @SYSTIME@        ", &ConfigFile::SysColor},
        {4, 79, "│", tb},
        {5, 1, frame(1, 79, "├", "┤", {28, 52}, "┴"), tb},
        {6, 1, "│", tb},
        {6, 2, std::string(33, ' ') + "SAMPLE BBS" + std::string(34, ' '), &ConfigFile::BBSColor},
        {6, 79, "│", tb},
        {7, 1, frame(1, 79, "└", "┘"), tb},
        {8, 1, frame(1, 79, "┌", "┐", {7, 21, 51, 61, 67, 73}, "┬"), db},
        {9, 1, "│", db},
        {9, 2, "Conf#", &ConfigFile::NumberColor},
        {9, 7, "│", db},
        {9, 8, "Name         ", &ConfigFile::NameColor},
        {9, 21, "│", db},
        {9, 22, "Description                  ", &ConfigFile::DescColor},
        {9, 51, "│", db},
        {9, 52, "NetId    ", &ConfigFile::NetColor},
        {9, 61, "│", db},
        {9, 62, "Blts ", &ConfigFile::BltColor},
        {9, 67, "│", db},
        {9, 68, "Dirs ", &ConfigFile::DirColor},
        {9, 73, "│", db},
        {9, 74, "Doors", &ConfigFile::DoorColor},
        {9, 79, "│", db},
        {10, 1, frame(1, 79, "├", "┤", {7, 21, 51, 61, 67, 73}, "┼"), db},
        {13, 22, frame(22, 60, "┌", "┐", {46}, "┬"), xb},
        {21, 22, frame(22, 60, "└", "┘", {46}, "┴"), xb},
    };
    const struct {
        int row;
        const char* label;
        Field value;
    } totals[] = {
        {14, "  Total File Areas:    ", &ConfigFile::TotDir},
        {16, "       Total Doors:    ", &ConfigFile::TotDoor},
        {18, "   Total Bulletins:    ", &ConfigFile::TotBlt},
        {20, " Total Conferences:    ", &ConfigFile::TotConf},
    };
    for (const auto& t : totals) {
        runs.insert(runs.end(), {{t.row, 22, "│", xb}, {t.row, 23, t.label, lbl}, {t.row, 46, "│", xb},
                                 {t.row, 47, total_cell(), t.value}, {t.row, 60, "│", xb}});
        // A divider follows each total but the last, whose next row, 21, is the bottom of the
        // frame. Only the number column gets a line; the label side stays blank.
        if (t.row < 20)
            runs.insert(runs.end(), {{t.row + 1, 22, "│", xb}, {t.row + 1, 23, std::string(23, ' '), lbl},
                                     {t.row + 1, 46, frame(46, 60, "├", "┤"), xb}});
    }
    return runs;
}

// Fills the screen with a pattern the preview must leave wherever it draws nothing.
void fill_untouched() { pc::pc_screen().cells.fill(pc::Cell{'.', untouched}); }

class BoxPreview : public ScratchDir {
protected:
    void SetUp() override {
        ScratchDir::SetUp();
        pc::start_test().clock = march_5th;
        // Assigning the whole state also resets its other members to their defaults, not just the
        // config.
        setup::state = {.config = settings()};
    }
};

// Works both ways: the first pass checks each expected cell and marks it as covered, and the
// second requires the fill pattern in all cells left over. A piece drawn too far is caught by the
// second.
TEST_F(BoxPreview, EveryPieceInItsFieldsColourAndNothingElseTouched) {
    give_distinct_colours(setup::state.config);
    fill_untouched();
    setup::showboxes();
    const pc::Screen& screen = pc::pc_screen();
    std::vector<bool> covered(pc::screen_cols * pc::screen_rows);
    for (const PreviewRun& piece : preview_runs()) {
        // After the conversion one byte is one cell, so i is the distance from piece.col.
        const std::string text = pc::utf8_to_cp437(piece.utf8);
        for (std::size_t i = 0; i < text.size(); ++i) {
            const int col = piece.col + static_cast<int>(i);
            const pc::Cell& cell = pc::cell_at(screen, col, piece.row);
            EXPECT_EQ(cell.ch, static_cast<std::uint8_t>(text[i])) << "row " << piece.row << " col " << col;
            EXPECT_EQ(cell.attr, attr_of(piece.field)) << "row " << piece.row << " col " << col;
            covered[static_cast<std::size_t>((piece.row - 1) * pc::screen_cols + col - 1)] = true;
        }
    }
    for (int row = 1; row <= pc::screen_rows; ++row) {
        for (int col = 1; col <= pc::screen_cols; ++col) {
            if (covered[static_cast<std::size_t>((row - 1) * pc::screen_cols + col - 1)]) continue;
            EXPECT_EQ(pc::cell_at(screen, col, row), (pc::Cell{'.', untouched})) << "row " << row << " col " << col;
        }
    }
}

// Four NULs and a code without its @ both count as no code, and the drawing goes on in the colour
// last set. Column 60 of row 4 belongs to the time text, which follows the bar at 52, so it too
// takes the title box's colour.
TEST_F(BoxPreview, APieceWithoutACodeKeepsTheColourBeforeIt) {
    give_distinct_colours(setup::state.config);
    set_code(setup::state.config.TitleColor, "\0\0\0\0");
    set_code(setup::state.config.SysColor, "X07\0");
    setup::showboxes();
    const pc::Screen& screen = pc::pc_screen();
    EXPECT_EQ(pc::cell_at(screen, 29, 2).attr, attr_of(&ConfigFile::TitleBoxClr));  // after the frame of row 2
    EXPECT_EQ(pc::cell_at(screen, 29, 3).attr, attr_of(&ConfigFile::TitleBoxClr));  // after the bar at 28
    EXPECT_EQ(pc::cell_at(screen, 60, 4).attr, attr_of(&ConfigFile::TitleBoxClr));
}

// The left margin is 38 less half the length, rounded down, and the right side takes the rest.
// Eleven characters give 38 - 5 = 33 and 77 - 11 - 33 = 33; ten give 33 and 34, so the odd blank
// goes to the right.
TEST_F(BoxPreview, TheBbsNameIsCentredIn77Columns) {
    const struct {
        std::string name;
        int left, right;  // spaces either side
    } cases[] = {{"", 38, 39}, {"SAMPLE BBS", 33, 34}, {"SAMPLE BBS!", 33, 33}, {std::string(39, 'N'), 19, 19}};
    for (const auto& test : cases) {
        set_text(setup::state.config.BBSName, test.name);
        setup::showboxes();
        std::array<char, pc::screen_cols> buffer;
        const std::string expected = "│" + std::string(test.left, ' ') + test.name + std::string(test.right, ' ') + "│";
        EXPECT_EQ(std::string(pc::row_text(pc::pc_screen(), 6, buffer).substr(0, 79)), pc::utf8_to_cp437(expected))
            << test.name.size() << " characters";
    }
}

// The name has 25 characters, 23 of them control bytes, and each of those must show as one blank.
// The margins follow from the full length: 38 - 12 = 26 on the left and 39 - 25 + 12 = 26 on the
// right.
TEST_F(BoxPreview, ControlBytesInTheBbsNameKeepTheirCells) {
    // A damaged VORNEX.CFG: line feeds would scroll the preview, a CR or BS would draw over it.
    set_text(setup::state.config.BBSName, std::string(20, '\n') + "A\r\b\aB");
    setup::showboxes();
    std::array<char, pc::screen_cols> buffer;
    const std::string name = std::string(20, ' ') + "A   B";
    const std::string expected = "│" + std::string(38 - 12, ' ') + name + std::string(39 - 25 + 12, ' ') + "│";
    EXPECT_EQ(std::string(pc::row_text(pc::pc_screen(), 6, buffer).substr(0, 79)), pc::utf8_to_cp437(expected));
    // Rows 1 and 7 still stand in place, which shows that no line feed scrolled the screen or
    // moved the drawing down.
    EXPECT_EQ(std::string(pc::row_text(pc::pc_screen(), 1, buffer).substr(27, 1)), pc::utf8_to_cp437("┌"));
    EXPECT_EQ(std::string(pc::row_text(pc::pc_screen(), 7, buffer).substr(0, 1)), pc::utf8_to_cp437("└"));
}

// The clock changes between drawings on the same bench, so date and time must be read at each
// call. The year keeps its last two digits: 2000 gives 00 and 2107 gives 07.
TEST_F(BoxPreview, DateAndTimeOfEachDrawing) {
    const struct {
        pc::DateTime now;
        const char* date;
        const char* time;
    } cases[] = {
        {march_5th, "03/05/24", "09:05:07"},
        {{2000, 1, 1, 0, 0, 0}, "01/01/00", "00:00:00"},
        {{1999, 12, 31, 23, 59, 59}, "12/31/99", "23:59:59"},
        {{2107, 10, 9, 13, 4, 30}, "10/09/07", "13:04:30"},
    };
    for (const auto& test : cases) {
        pc::test_bench()->clock = test.now;
        setup::showboxes();
        std::array<char, pc::screen_cols> buffer;
        EXPECT_EQ(pc::row_text(pc::pc_screen(), 3, buffer).substr(1, 26), std::string("   Updated: ") + test.date + "      ");
        EXPECT_EQ(pc::row_text(pc::pc_screen(), 4, buffer).substr(1, 26), std::string("        at: ") + test.time + "      ");
        EXPECT_EQ(pc::cell_at(pc::pc_screen(), 28, 3).ch, 0xB3);
    }
}

class BoxEditor : public ScratchDir {
protected:
    void SetUp() override {
        ScratchDir::SetUp();
        setup::state = {.config = settings()};
    }
    // Queues the keys, then runs the editor until it takes Esc, so the keys must contain one. The
    // state is not reset here, and colours carry over from an earlier run. The bench it returns
    // holds the screen as it stood at each key read.
    pc::TestBench& run(const char* keys) {
        pc::TestBench& bench = pc::start_test();
        bench.clock = march_5th;
        bench.press(keys);
        setup::paintbox();
        return bench;
    }
};

// F1 and F2 step the foreground down and up, F3 and F4 the background, and F5 to F8 do the same
// for the box. Foregrounds run from 0 to 31, where 16 and above means blinking. Seven F1 take 7 to
// 0 and the eighth gives 30, which is 14 with the blink bit: @X8E.
TEST_F(BoxEditor, ColourKeysStepTheWorkingColourIntoTheRightField) {
    // The working colour is not loaded again on a move. F2 makes it 8 on 0, three Downs reach the
    // BBS name, whose field still holds @X07, and F4 there stores 8 on 1, @X18.
    const struct {
        const char* keys;
        Field field;
        const char* code;
    } cases[] = {
        {"F2 Esc", &ConfigFile::TimeColor, "@X08"},
        {"F1 F1 F1 F1 F1 F1 F1 F1 Esc", &ConfigFile::TimeColor, "@X8E"},  // from 0 to 30
        {"F1 F1 F1 F1 F1 F1 F1 F1 F1 Esc", &ConfigFile::TimeColor, "@X8D"},
        {"Down F2 F2 F3 Esc", &ConfigFile::TitleColor, "@X79"},  // background from 0 to 7
        {"F4 F4 F4 F4 F4 F4 F4 F4 Esc", &ConfigFile::TimeColor, "@X07"},  // from 7 to 0
        {"Down Down Down Down Down Down F5 Esc", &ConfigFile::DataBoxClr, "@X06"},
        {"F2 Down Down Down F4 Esc", &ConfigFile::BBSColor, "@X18"},  // kept across a move
        {"F2 Down Down Down F4 Esc", &ConfigFile::TimeColor, "@X08"},
        {"Up F8 F8 F6 Esc", &ConfigFile::TotalBoxClr, "@X28"},
        {"Up F8 F8 F7 Esc", &ConfigFile::TotConf, "@X07"},  // box keys leave the element's own colour
    };
    for (const auto& test : cases) {
        setup::state = {.config = settings()};
        run(test.keys);
        EXPECT_EQ(code(setup::state.config.*test.field), test.code) << test.keys;
    }
    // Up to 31 and round to 0 again.
    std::string keys;
    // From 7, 24 presses reach 31 and the 25th gives 0.
    for (int i = 0; i < 25; ++i) keys += "F2 ";
    run((keys + "Esc").c_str());
    EXPECT_EQ(code(setup::state.config.TimeColor), "@X00");
}

// Each element as the screen shows it with every field in a colour of its own:
// the mark on the bar, the element's own colour right of it, the box's on the bar.
struct ShownElement {
    int mark_col, mark_row;
    Field own, box;
};

// The reverse of attr_of, useful only for a screen drawn with distinct colours. For an attribute
// that belongs to no field, such as the 0x07 of settings(), it gives null.
Field field_with_attr(std::uint8_t attr) {
    for (Field f : config_colour_fields)
        if (attr_of(f) == attr) return f;
    return nullptr;
}

// Character and attribute must both match, because character 26 is also an arrow in the help line
// of row 24, there in white on blue.
std::optional<std::pair<int, int>> mark_on(const pc::Screen& screen) {
    for (int row = 1; row <= pc::screen_rows; ++row)
        for (int col = 1; col <= pc::screen_cols; ++col)
            if (pc::cell_at(screen, col, row) == pc::Cell{26, mark_attr}) return std::pair{col, row};
    return std::nullopt;
}

// Works in two passes. The first walks all 16 elements and learns from the screens where each mark
// sits and which two fields colour it. The second edits each element in turn and requires that
// only these two fields change. Of the layout, only the number of elements is fixed here.
TEST_F(BoxEditor, EachElementColoursItsOwnFieldAndItsBox) {
    constexpr std::size_t element_count = 16;
    give_distinct_colours(setup::state.config);
    std::string walk;
    for (std::size_t i = 0; i < element_count; ++i) walk += "Down ";
    const pc::TestBench& shown = run((walk + "Esc").c_str());
    // An extended key is two reads: after i Downs element i + 1 is marked at read 2i.
    std::vector<ShownElement> elements;
    for (std::size_t i = 0; i <= element_count; ++i) {
        const auto mark = mark_on(shown.reads[2 * i].screen);
        ASSERT_TRUE(mark) << "no mark after " << i << " Downs";
        if (i == element_count) {
            EXPECT_EQ(*mark, std::pair(elements[0].mark_col, elements[0].mark_row)) << "Down after the last comes round";
            break;
        }
        const auto [col, row] = *mark;
        // One Down later the mark has moved on and the bar it covered is visible again in the
        // box's colour. For the last element this is read 32, the one that takes Esc.
        const pc::Screen& unmarked = shown.reads[2 * i + 2].screen;
        elements.push_back({col, row, field_with_attr(pc::cell_at(unmarked, col + 1, row).attr),
                            field_with_attr(pc::cell_at(unmarked, col, row).attr)});
        EXPECT_EQ(pc::cell_at(unmarked, col, row).ch, 0xB3) << "element " << i + 1 << " sits on a bar";
        EXPECT_NE(elements.back().own, nullptr) << "element " << i + 1;
        EXPECT_NE(elements.back().box, nullptr) << "element " << i + 1;
        if (i > 0) {
            const ShownElement& before = elements[i - 1];
            EXPECT_LT(std::pair(before.mark_row, before.mark_col), std::pair(row, col))
                << "the arrows walk the screen in reading order, element " << i + 1;
        }
    }

    std::string downs;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        setup::state = {.config = settings()};
        // F2 stores foreground 8 in the element's field. F6 then steps the same working colour to
        // 9 and stores it in the box's field alone, so the two codes tell the fields apart.
        const pc::TestBench& bench = run((downs + "F2 F6 Esc").c_str());
        for (Field f : config_colour_fields) {
            const char* expected = f == elements[i].own ? "@X08" : f == elements[i].box ? "@X09" : "@X07";
            EXPECT_EQ(code(setup::state.config.*f), expected) << "element " << i + 1 << ", field at " << offset_of(f);
        }
        // One mark on the screen, on the element's bar; every other element's bar is back.
        const pc::Screen& screen = bench.reads.back().screen;
        for (std::size_t j = 0; j < elements.size(); ++j) {
            const pc::Cell& cell = pc::cell_at(screen, elements[j].mark_col, elements[j].mark_row);
            if (j == i)
                EXPECT_EQ(cell, (pc::Cell{26, mark_attr})) << "element " << i + 1;
            else
                EXPECT_EQ(cell.ch, 0xB3) << "element " << j + 1 << " while " << i + 1 << " is marked";
        }
        // Each run of the editor starts at element 1, so the next element needs one Down more.
        downs += "Down ";
    }
}

// A click picks the element whose mark or text it lands on: on its own mark
// too, not the element before it. Left of a row's first mark picks nothing.
TEST_F(BoxEditor, AClickPicksTheElementItLandsOn) {
    // A click goes to the nearest mark at or left of it in its row: column 51 of row 3 still
    // belongs to the mark at 28, and column 52 is the next mark itself. Row 20 has its first mark
    // at 46, so a click at 45 leaves the starting element selected.
    const struct {
        int col, row;
        Field selected;  // shown by F2 on it
    } cases[] = {
        {28, 3, &ConfigFile::TitleColor},  // its mark
        {29, 3, &ConfigFile::TitleColor},  // its text
        {51, 3, &ConfigFile::TitleColor},  // the last cell before the next mark
        {52, 3, &ConfigFile::SysColor},
        {7, 9, &ConfigFile::NameColor},
        {46, 20, &ConfigFile::TotConf},
        {45, 20, &ConfigFile::TimeColor},  // no mark at or left of it: the element stays
    };
    for (const auto& test : cases) {
        setup::state = {.config = settings()};
        pc::TestBench& bench = pc::start_test();
        bench.clock = march_5th;
        // Queued ahead of the keys, so F2 already acts on the element that the click picked.
        bench.mouse({pc::MouseEvent::Kind::click, test.col, test.row});
        bench.press("F2 Esc");
        setup::paintbox();
        for (Field f : config_colour_fields)
            EXPECT_EQ(code(setup::state.config.*f), f == test.selected ? "@X08" : "@X07")
                << "click at " << test.col << "," << test.row << ", field at " << offset_of(f);
    }
}

// Up and Left go back and Down and Right go forward through a ring of 16, starting at element 1.
// The closing F2 shows where the walk ended, as only the selected element's field turns to @X08.
TEST_F(BoxEditor, ArrowsWalkTheElementsRoundAndOtherKeysDoNothing) {
    const struct {
        const char* keys;
        Field selected;  // shown by F2 on it
    } cases[] = {
        {"Up", &ConfigFile::TotConf},
        {"Left", &ConfigFile::TotConf},
        {"Up Up", &ConfigFile::TotBlt},
        {"Up Down", &ConfigFile::TimeColor},  // 16 to 1
        {"Up Right", &ConfigFile::TimeColor},
        {"Right Right", &ConfigFile::SysColor},
        {"Home End PgUp PgDn Ins Del Enter a Space Tab", &ConfigFile::TimeColor},
    };
    for (const auto& test : cases) {
        setup::state = {.config = settings()};
        run((std::string(test.keys) + " F2 Esc").c_str());
        for (Field f : config_colour_fields)
            EXPECT_EQ(code(setup::state.config.*f), f == test.selected ? "@X08" : "@X07") << test.keys << ", field at " << offset_of(f);
    }
}

// Six Downs take reads 0 to 11, so read 12 shows the screen before F5 and read 14, after its two
// bytes, the screen after it. F5 steps the foreground from 7 to 6, which is brown.
TEST_F(BoxEditor, TheScreenShowsEachChangeAtOnce) {
    const pc::TestBench& bench = run("Down Down Down Down Down Down F5 Esc");
    // Before F5 the heading box is grey; at the next key read its whole frame is brown.
    const pc::Screen& before = bench.reads[12].screen;
    const pc::Screen& after = bench.reads[14].screen;
    for (int row = 8; row <= 10; ++row) {
        for (int col = 1; col <= 79; ++col) {
            // In row 9 only the bars belong to the frame; the headings between them have their own
            // colours. Column 21 is not compared here because the mark covers its bar.
            const bool frame_cell = row != 9 || col == 1 || col == 79 || col == 7 || col == 51 || col == 61 ||
                                    col == 67 || col == 73;
            if (!frame_cell || (row == 9 && col == 21)) continue;
            EXPECT_EQ(pc::cell_at(before, col, row).attr, grey) << "row " << row << " col " << col;
            EXPECT_EQ(pc::cell_at(after, col, row).attr, colour_attribute(brown, black)) << "row " << row << " col " << col;
        }
    }
    EXPECT_EQ(pc::cell_at(after, 21, 9), (pc::Cell{26, mark_attr}));
    EXPECT_EQ(pc::cell_at(after, 22, 9).attr, grey) << "the heading keeps its own colour";
    // The help lines, white on blue.
    std::array<char, pc::screen_cols> buffer;
    EXPECT_EQ(std::string(pc::row_text(after, 24, buffer).substr(0, 77)),
              pc::utf8_to_cp437("  F1/F2=Foreground             F3/F4=Background             ←→↑↓=Move        "));
    EXPECT_EQ(std::string(pc::row_text(after, 25, buffer).substr(0, 77)),
              "  F5/F6=Box Foreground         F7/F8=Box Background         ESC=Quit & Save  ");
    // These codes are control characters in other uses, and the screen must hold them as arrows.
    // Comparing raw bytes keeps this check independent of utf8_to_cp437.
    EXPECT_EQ(std::string(pc::row_text(after, 24, buffer).substr(60, 4)), "\x1b\x1a\x18\x19");
    EXPECT_EQ(pc::cell_at(after, 1, 24).attr, help_attr);
    EXPECT_EQ(pc::cell_at(after, 77, 25).attr, help_attr);
    // The help text ends at column 77 and must not colour the cell after it.
    EXPECT_EQ(pc::cell_at(after, 78, 25).attr, grey);
}

// The old file has 400 bytes, more than a record, so a tail left behind would break the
// comparison. The second half removes the file, and saving must create it again at full size.
TEST_F(BoxEditor, EscWritesTheWholeRecord) {
    write_bytes("VORNEX.CFG", std::string(400, 'x'));
    const std::string before = bytes_of(setup::state.config);
    run("Esc");
    EXPECT_EQ(read_bytes(dir / "VORNEX.CFG"), before);
    EXPECT_EQ(bytes_of(setup::state.config), before);

    fs::remove(dir / "VORNEX.CFG");
    run("F2 Esc");
    const auto saved = read_bytes(dir / "VORNEX.CFG");
    ASSERT_EQ(saved.size(), sizeof(ConfigFile));
    EXPECT_EQ(code(record_from<ConfigFile>(saved).TimeColor), "@X08");
}

TEST_F(BoxEditor, AnUnwritableFileIsReportedAndTheColoursStayInMemory) {
    const std::string old_file = "the settings before";
    for (const bool folder_in_the_way : {true, false}) {
        setup::state = {.config = settings()};
        // The first case leaves a folder at this path, and remove_all clears a folder as well as a
        // file.
        fs::remove_all(dir / "VORNEX.CFG");
        if (folder_in_the_way)
            fs::create_directory(dir / "VORNEX.CFG");
        else
            write_bytes(dir / "VORNEX.CFG", old_file);
        // The limit of 100 bytes, less than a record, starts after the old file is written and
        // ends right after the run, so it touches the editor's saving and not the checks.
        std::optional<FileSizeLimit> limit;
        if (!folder_in_the_way) limit.emplace(100);
        const pc::TestBench& bench = run("F2 Esc F1");  // F1 acknowledges; both of its bytes are taken
        limit.reset();
        SCOPED_TRACE(folder_in_the_way ? "a folder in the way" : "a full disk");
        // The message must take F1 for itself: an editor still running would have stepped the
        // foreground from 8 back to 7.
        EXPECT_TRUE(bench.keys.empty());
        EXPECT_EQ(code(setup::state.config.TimeColor), "@X08");
        ASSERT_EQ(bench.tones.size(), 1u);
        std::array<char, pc::screen_cols> buffer;
        EXPECT_NE(pc::row_text(bench.reads.back().screen, 22, buffer).find("VORNEX.CFG could not be written"),
                  std::string_view::npos);
        ASSERT_EQ(bench.failures.size(), 1u);
        EXPECT_NE(bench.failures[0].find("VORNEX.CFG"), std::string::npos);
        if (folder_in_the_way)
            EXPECT_TRUE(fs::is_directory(dir / "VORNEX.CFG"));
        else
            EXPECT_EQ(read_bytes(dir / "VORNEX.CFG"), old_file);
        // One entry means that a failed save leaves no extra file, and the old content, checked
        // just above, is still whole. Saving must therefore not write straight over the existing
        // file.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}), 1) << "nothing left beside it";
    }
}

}  // namespace
}  // namespace vx::test
