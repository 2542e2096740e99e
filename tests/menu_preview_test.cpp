#include <array>
#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "conference_table.h"
#include "console.h"
#include "cp437.h"
#include "screen_pages.h"
#include "setup.h"
#include "setup_state.h"
#include "test_bench.h"
#include "test_support.h"

// A heap that can be told to refuse every block over a size, as one does
// that has little left: the whole binary allocates through it.
namespace {
std::atomic<std::size_t> largest_block_given{SIZE_MAX};

void* allocate(std::size_t n) noexcept {
    if (n > largest_block_given.load(std::memory_order_relaxed)) return nullptr;
    return std::malloc(n == 0 ? 1 : n);
}
// Out of line, so that the compiler does not pair a new it sees with a free.
[[gnu::noinline]] void release(void* p) noexcept { std::free(p); }
}  // namespace

void* operator new(std::size_t n) {
    if (void* p = allocate(n)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return allocate(n); }
void operator delete(void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }

namespace vx::test {
namespace {

// Refuses blocks over `bytes` for as long as it lives.
struct ScarceMemory {
    explicit ScarceMemory(std::size_t bytes) { largest_block_given = bytes; }
    ~ScarceMemory() { largest_block_given = SIZE_MAX; }
};

const pc::DateTime when = {2026, 3, 5, 9, 7, 3};

std::string row_of(const pc::ScreenImage& cells, int row) {
    std::string text;
    for (int col = 1; col <= pc::screen_cols; ++col) text += static_cast<char>(cells[static_cast<std::size_t>((row - 1) * 80 + col - 1)].ch);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}
std::string row_of(const pc::Screen& screen, int row) { return row_of(screen.cells, row); }

// What each screen shows on its first rows, and whether it ends at a pause and where.
struct Expected {
    std::vector<std::string> rows;
    bool paused;
    int col, row;
};

TEST(ScreenPages, AScreenEndsAtEachPauseOrClearThatFollowsSomethingDrawn) {
    const struct {
        const char* name;
        std::string text;
        std::vector<Expected> screens;
    } cases[] = {
        {"a pause keeps the screen; the text goes on below", "A\n@MORE@B\n",
         {{{"A"}, true, 1, 2}, {{"A", "B"}, false, 1, 3}}},
        {"a clear starts from a blank screen", "A\n@CLS@B",
         {{{"A"}, false, 1, 2}, {{"B"}, false, 2, 1}}},
        {"a pause cuts a line; the rest follows on it", "AB@MORE@CD\n",
         {{{"AB"}, true, 3, 1}, {{"ABCD"}, false, 1, 2}}},
        {"clears and pauses with nothing between make no screen", "@CLS@@CLS@A@MORE@@MORE@@CLS@",
         {{{"A"}, true, 2, 1}}},
        {"an empty line is a screen", "@CLS@\n@MORE@@CLS@X",
         {{{""}, true, 1, 2}, {{"X"}, false, 2, 1}}},
        {"a full row's line end leaves an empty line, as on a DOS console", std::string(80, '=') + "\nB\n",
         {{{std::string(80, '='), "", "B"}, false, 1, 4}}},
        {"nothing at all", "", {}},
    };
    for (const auto& test : cases) {
        const auto screens = view::shown_screens(test.text, when);
        ASSERT_EQ(screens.size(), test.screens.size()) << test.name;
        for (std::size_t i = 0; i < screens.size(); ++i) {
            const Expected& want = test.screens[i];
            for (std::size_t r = 0; r < want.rows.size(); ++r)
                EXPECT_EQ(row_of(screens[i].cells, static_cast<int>(r) + 1), want.rows[r]) << test.name << ", screen " << i;
            EXPECT_EQ(row_of(screens[i].cells, static_cast<int>(want.rows.size()) + 1), "") << test.name << ", screen " << i;
            EXPECT_EQ(screens[i].paused, want.paused) << test.name << ", screen " << i;
            EXPECT_EQ(screens[i].col, want.col) << test.name << ", screen " << i;
            EXPECT_EQ(screens[i].row, want.row) << test.name << ", screen " << i;
        }
    }
}

TEST(ScreenPages, RowsPastTheBottomScrollTheTopOffInTheirColours) {
    std::string text = "@X1E";
    for (int n = 1; n <= 30; ++n) text += "L" + std::to_string(n) + "\n";
    const auto screens = view::shown_screens(text, when);
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_EQ(row_of(screens[0].cells, 1), "L7");
    EXPECT_EQ(row_of(screens[0].cells, 24), "L30");
    EXPECT_EQ(row_of(screens[0].cells, 25), "");
    EXPECT_EQ(screens[0].cells[0].attr, 0x1E);
    EXPECT_EQ(screens[0].cells[24 * 80].attr, 0x07) << "the row scrolled in is blank";
    EXPECT_EQ(screens[0].row, 25);
}

// Text fed in pieces, as the generator's blocks come, reads as the same text read whole.
class TextFeedTest : public ScratchDir {};

TEST_F(TextFeedTest, PiecesOfAnySizeReadAsTheWholeText) {
    write_bytes(dir / "INNER", "in @X1Ethe file\r\n");
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"codes, date and a pause", "@X1Fblue@X07 @SYSDATE@ @MORE@@CLS@x\n@Xzz @ end"},
        {"a \"%\" line and the line after", "before\n%C:\\INNER \nafter\n%C:\\NONE\n"},
        {"CR, tab and a line without its end", "a\r\tb\n" + std::string(100, '=') + "\nlast"},
        {"Ctrl-Z ends the text, a code it cuts shown as text", "shown\ncut @X1\x1anot shown\n"},
    };
    const auto same = [](const view::Document& a, const view::Document& b) {
        if (a.cells != b.cells || a.notes != b.notes || a.items.size() != b.items.size()) return false;
        for (std::size_t i = 0; i < a.items.size(); ++i) {
            const view::Item &x = a.items[i], &y = b.items[i];
            if (x.mark != y.mark || x.line_end != y.line_end || x.width != y.width || x.repeat != y.repeat) return false;
        }
        return true;
    };
    for (const auto& test : cases) {
        const view::Document whole = view::interpret(test.text, when);
        for (std::size_t piece = 1; piece <= test.text.size(); ++piece) {
            view::DocumentSink sink;
            view::TextFeed feed(sink, when);
            for (std::size_t at = 0; at < test.text.size() && feed.feed(std::string_view(test.text).substr(at, piece)); at += piece) {
            }
            feed.finish();
            EXPECT_TRUE(same(sink.doc, whole)) << test.name << ", pieces of " << piece;
        }
    }
}

ConfigData conference(int n) { return make_record(n, ("CONF" + std::to_string(n)).c_str()); }

class MenuPreviewTest : public ScratchDir {
protected:
    void SetUp() override {
        ScratchDir::SetUp();
        bench = &pc::start_test();
        bench->clock = when;
    }
    void run(int records, const std::string& top_file = "") {
        std::string bytes;
        for (int n = 0; n < records; ++n) bytes += bytes_of(conference(n));
        write_bytes(dir / "VORNEX.DAT", bytes);
        setup::state = {};
        for (const auto field : config_colour_fields) set_code(setup::state.config.*field, "@X07");
        set_code(setup::state.config.DataBoxClr, "@X0B");
        set_text(setup::state.config.BBSName, "PREVIEW BBS");
        set_text(setup::state.config.CNFNLoc, "C:\\CNFN");
        set_text(setup::state.config.PageSep, "@MORE@@CLS@");
        set_text(setup::state.config.TopFile, top_file.c_str());
        setup::configconf();
    }
    // The screen when the `nth` press (from 0) of the key named `key` was
    // read; a press is the run of reads of its bytes.
    const pc::Screen& screen_at(const std::string& key, int nth = 0) const {
        const std::string* last = nullptr;
        for (const auto& read : bench->reads) {
            if (read.key == key && (last == nullptr || *last != key) && nth-- == 0) return read.screen;
            last = &read.key;
        }
        throw std::out_of_range(key);
    }
    pc::TestBench* bench = nullptr;
};

// Rows of the menu's first screen: an empty line, the title box, the head of the data box, then the records.
constexpr int first_record_row = 12;

// The preview's status line from "Menu preview:" on, and the row it stands on; row 0 when no row holds it.
struct Status {
    int row = 0;
    int col = 0;
    std::string text;
};
Status status_of(const pc::Screen& screen) {
    for (int row = pc::screen_rows; row >= 1; --row) {
        const std::string text = row_of(screen, row);
        if (const auto at = text.find("Menu preview: screen "); at != std::string::npos)
            return {row, static_cast<int>(at) + 1, text.substr(at)};
    }
    return {};
}
std::string screen_named(int screen, int count) { return "Menu preview: screen " + std::to_string(screen) + " of " + std::to_string(count) + " "; }

TEST_F(MenuPreviewTest, ShowsTheUnsavedEditsAScreenAtATimeAndGivesTheTableBack) {
    // Paint the number cell, type a description, nothing saved; then the preview.
    bench->press("F2 Right Right Enter");
    bench->type("Fresh words");
    bench->press("Enter F8 PgDn End PgUp Home");
    bench->mouse({pc::MouseEvent::Kind::wheel_down, 40, 10});
    bench->press("Esc F2 Esc");
    run(25);

    const pc::Screen& first = screen_at("PgDn");
    EXPECT_EQ(row_of(first, 4), pc::utf8_to_cp437("│    Updated: 03/05/26     │  C O N F E R E N C E  │      Date: 03/05/26      │"));
    EXPECT_EQ(row_of(first, first_record_row),
              pc::utf8_to_cp437("│   0 │CONF0        │Fresh words                  │         │     │     │     │"));
    EXPECT_EQ(pc::cell_at(first, 4, first_record_row).attr, 0x08) << "the painted cell";
    const std::string tenth = pc::utf8_to_cp437("│   9 │CONF9        │");
    EXPECT_EQ(row_of(first, first_record_row + 9).substr(0, tenth.size()), tenth);
    EXPECT_EQ(row_of(first, first_record_row + 10), "-- More --");
    const Status status = status_of(first);
    EXPECT_EQ(status.row, 25);
    EXPECT_TRUE(status.text.starts_with(screen_named(1, 4))) << status.text;
    EXPECT_EQ(pc::cell_at(first, status.col, 25).attr, 0x1F);
    EXPECT_EQ(pc::cell_at(first, 79, 25).attr, 0x1F) << "it ends where the table's help lines end";

    const struct {
        const char* key;
        int nth;
        int screen;
        int row;
        std::string starts;
    } moves[] = {
        {"End", 0, 2, 2, "│  10 │CONF10"},
        {"PgUp", 0, 4, 2, "                   ┌───"},
        {"Home", 0, 3, 2, "-- More --"},  // the separator after the closing line, then the fixed one
        {"mouse 40,10", 0, 1, first_record_row, "│   0 │CONF0        │Fresh words"},
        {"Esc", 0, 2, 2, "│  10 │CONF10"},  // the wheel pages on
    };
    for (const auto& move : moves) {
        const pc::Screen& s = screen_at(move.key, move.nth);
        EXPECT_TRUE(status_of(s).text.starts_with(screen_named(move.screen, 4))) << move.key;
        const std::string starts = pc::utf8_to_cp437(move.starts);
        EXPECT_EQ(row_of(s, move.row).substr(0, starts.size()), starts) << move.key;
    }

    // Esc gives back the table exactly as it was, and the working colour with it.
    const pc::Screen& table = screen_at("F8");
    const pc::Screen& back = screen_at("F2", 1);
    EXPECT_EQ(back.cells, table.cells);
    EXPECT_EQ(back.cursor, table.cursor);
    EXPECT_EQ(pc::cell_at(screen_at("Esc", 1), 22, 1).attr, 0x08) << "F2 after the preview steps from 7 on 0";
    // Nothing was written but what the table's own keys write.
    EXPECT_FALSE(fs::exists(dir / "CNFN"));
    const std::string data = read_bytes(dir / "VORNEX.DAT");
    EXPECT_EQ(text_of(record_from<ConfigData>(data).Descript), "Fresh words");
    EXPECT_EQ(data.substr(99), [] {
        std::string rest;
        for (int n = 1; n < 25; ++n) rest += bytes_of(conference(n));
        return rest;
    }());
}

TEST_F(MenuPreviewTest, AnEmptyFileShowsTheBoxesAlone) {
    bench->press("F8 End Esc Esc");
    run(0);
    const pc::Screen& last = screen_at("Esc");
    EXPECT_EQ(row_of(last, 2).substr(0, 30), pc::utf8_to_cp437("                   ┌──────────"));
    EXPECT_EQ(row_of(bench->reads.back().screen, 22), pc::utf8_to_cp437("│Conf#│Name         │Description                  │NetId    │Blts │Dirs │Doors│"));
}

// A top file of nothing but pauses: a screen for each.
void write_pauses(const fs::path& path, std::size_t count) {
    std::string pauses;
    for (std::size_t n = 0; n < count; ++n) pauses += "@MORE@\r\n";
    write_bytes(path, pauses);
}

TEST_F(MenuPreviewTest, ATopFileOfPausesStopsAtTheLastScreenKeptWithANote) {
    write_pauses(dir / "TOP", view::most_shown_screens + 100);
    bench->press("F8 End Esc Esc");
    run(3, "C:\\TOP");
    const pc::Screen& last = screen_at("Esc");
    const int most = static_cast<int>(view::most_shown_screens);
    const Status status = status_of(last);
    EXPECT_TRUE(status.text.starts_with(screen_named(most, most))) << status.text;
    const std::string note = "(the preview stops here, at screen " + std::to_string(view::most_shown_screens) + ")";
    int found = 0;
    for (int row = 1; row <= 24; ++row)
        if (row_of(last, row) == note) found = row;
    ASSERT_NE(found, 0) << "the note ends the last screen";
    EXPECT_EQ(pc::cell_at(last, 1, found).attr, view::note_attribute);
    for (int row = 1; row <= 24; ++row)
        if (row != status.row) {
            EXPECT_EQ(row_of(last, row), row == found ? note : "") << "no pause prompt, row " << row;
        }
}

// The status line takes the blank end of the lowest row that has one, and
// hides no line of the page: a page of 24 full lines leaves it the end of row
// 25 beside the pause's prompt; a full row 25 sends it up to row 24.
TEST_F(MenuPreviewTest, TheStatusLineHidesNothingOfThePage) {
    const auto full_line = [](int n) {
        std::string line = "L" + std::to_string(n);
        line.resize(79, '.');
        return line;
    };
    std::vector<std::string> full_page, short_page;
    for (int n = 1; n <= 24; ++n) {
        full_page.push_back(full_line(n));
        short_page.push_back("L" + std::to_string(n));
    }
    full_page.push_back("-- More --");
    short_page.push_back(std::string(79, '=') + "-");  // the prompt cut at column 80
    const struct {
        const char* name;
        std::vector<std::string> rows;
        std::string pause_line;
        int status_row;
    } cases[] = {
        {"24 full lines", full_page, "", 25},
        {"a full row 25", short_page, std::string(79, '='), 24},
    };
    for (const auto& test : cases) {
        std::string top;
        for (std::size_t n = 0; n < 24; ++n) top += test.rows[n] + "\r\n";
        write_bytes(dir / "TOP", top + test.pause_line + "@MORE@\r\n");
        bench = &pc::start_test();
        bench->clock = when;
        bench->press("F8 Esc Esc");
        run(3, "C:\\TOP");
        const pc::Screen& shown = screen_at("Esc");
        const Status status = status_of(shown);
        EXPECT_EQ(status.row, test.status_row) << test.name;
        EXPECT_TRUE(status.text.starts_with(screen_named(1, 5))) << test.name << ": " << status.text;
        for (int row = 1; row <= 25; ++row) {
            const std::string& want = test.rows[static_cast<std::size_t>(row) - 1];
            EXPECT_EQ(row_of(shown, row).substr(0, row == status.row ? want.size() + 1 : std::string::npos),
                      row == status.row ? want + " " : want)
                << test.name << ", row " << row;
        }
        EXPECT_EQ(pc::cell_at(shown, 1, 25).attr, test.pause_line.empty() ? view::note_attribute : pc::Attr{0x07}) << test.name;
    }
}

// Screens far apart, reached by paging over the few the preview holds at a
// time: each is the one its number says, and the count stays the same.
TEST_F(MenuPreviewTest, PagingFarShowsEachScreenByItsNumber) {
    std::string top;
    for (int n = 1; n <= 150; ++n) top += "@CLS@S" + std::to_string(n) + "\r\n";
    write_bytes(dir / "TOP", top);
    const auto repeat = [](const char* key, int times) {
        std::string keys;
        for (int i = 0; i < times; ++i) keys += std::string(key) + " ";
        return keys;
    };
    // F1 does nothing in the preview: each one looks at the screen reached.
    bench->press("F8 End F1 PgUp F1 Home F1 " + repeat("PgDn", 70) + "F1 " + repeat("PgUp", 10) + "F1 End F1 " +
                 repeat("PgUp", 100) + "F1 Space F1 Esc Esc");
    run(3, "C:\\TOP");
    const int count = 150 + 3;  // the top file's screens, then the menu's three
    const int reached[] = {count, count - 1, 1, 71, 61, count, count - 100, count - 99};
    for (std::size_t i = 0; i < std::size(reached); ++i) {
        const pc::Screen& s = screen_at("F1", static_cast<int>(i));
        EXPECT_TRUE(status_of(s).text.starts_with(screen_named(reached[i], count))) << i << ": " << status_of(s).text;
        if (reached[i] <= 150) {
            EXPECT_EQ(row_of(s, 1), "S" + std::to_string(reached[i])) << i;
        }
    }
}

// Space goes on as PgDn does and q leaves as Esc does, as at the viewer's pause.
TEST_F(MenuPreviewTest, SpaceGoesOnAndQLeaves) {
    bench->press("F8 Space F1 Space F1 q F2 Esc");
    run(25);
    EXPECT_TRUE(status_of(screen_at("F1", 0)).text.starts_with(screen_named(2, 4)));
    EXPECT_TRUE(status_of(screen_at("F1", 1)).text.starts_with(screen_named(3, 4)));
    EXPECT_EQ(screen_at("F2").cells, screen_at("F8").cells) << "q gave the table back";
    EXPECT_EQ(pc::cell_at(screen_at("Esc"), 4, 1).attr, 0x08) << "F2 painted on the table";
}

// `?` names every key of the table over its rows; rows 21 to 25 stay, and the
// key that takes the list away does nothing else.
TEST_F(MenuPreviewTest, QuestionMarkListsTheTableKeysUntilAnyKey) {
    bench->press("Right ? Down F1 Esc");
    run(25);
    const pc::Screen& table = screen_at("?");
    const pc::Screen& list = screen_at("Down");
    std::string shown;
    for (int row = 1; row <= 20; ++row) shown += row_of(list, row) + "\n";
    for (const char* key : {"F1/F2,", "F5", "F6", "F7", "F8", "F9", "Home/End", "PgUp/PgDn", "Enter", "Esc", "?"})
        EXPECT_NE(shown.find(std::string("  ") + key), std::string::npos) << key;
    EXPECT_EQ(row_of(list, 20).size(), 79u);
    for (int row = 2; row < 20; ++row) EXPECT_EQ(pc::cell_at(list, 78, row).ch, ' ') << "no line cut, row " << row;
    EXPECT_EQ(pc::cell_at(list, 80, 1).ch, ' ') << "column 80 stays empty";
    for (int row = 21; row <= pc::screen_rows; ++row) EXPECT_EQ(row_of(list, row), row_of(table, row)) << row;
    EXPECT_EQ(screen_at("F1").cells, table.cells) << "Down took the list away and did not move";
}

TEST_F(MenuPreviewTest, MemoryThatRunsOutGivesTheTableBackWithItsEditKept) {
    bench->press("F2 Right Right Enter");
    bench->type("Fresh words");
    bench->press("Enter F8 Down Esc");
    bench->reads.reserve(64);  // the bench's own record of the run asks for no block
    write_pauses(dir / "TOP", 40);
    {
        // Room for a file's buffer, none for the screens the preview holds at a time.
        const ScarceMemory scarce(100000);
        run(25, "C:\\TOP");
    }
    const pc::Screen& table = screen_at("F8");
    const pc::Screen& after = screen_at("Down");
    EXPECT_EQ(row_of(after, 21), " Not enough memory to preview the menu  Nothing is lost.");
    EXPECT_EQ(pc::cell_at(after, 2, 21).attr, 0x4F);
    for (int row = 1; row <= pc::screen_rows; ++row) {
        if (row != 21) {
            EXPECT_EQ(row_of(after, row), row_of(table, row)) << row;
        }
    }
    EXPECT_EQ(after.cursor, table.cursor);
    EXPECT_EQ(after.col, table.col);
    EXPECT_EQ(after.row, table.row);
    EXPECT_FALSE(bench->tones.empty());
    EXPECT_EQ(row_of(screen_at("Esc"), 21), "") << "the next move took the message away";
    EXPECT_EQ(row_of(screen_at("Esc"), 2).substr(0, 6), row_of(table, 2).substr(0, 6)) << "and moved";
    // The edit was still in hand, and Down saved it.
    const ConfigData saved = record_from<ConfigData>(read_bytes(dir / "VORNEX.DAT"));
    EXPECT_EQ(text_of(saved.Descript), "Fresh words");
}

// Memory that runs out anywhere else in the table ends the run, but only once
// the record being edited is written, as on a hangup.
TEST_F(MenuPreviewTest, MemoryThatRunsOutInTheTableSavesTheRecordAndEndsWith1) {
    bench->press("F2 Right Right Enter");
    bench->type("Fresh words");
    bench->press("Enter Right Esc");
    // The bench's record of the reads is full at the second byte of Right, and
    // growing it asks for a block the heap refuses.
    bench->reads.reserve(20);
    EXPECT_EXIT(
        {
            const ScarceMemory scarce(100000);
            run(25);
        },
        ::testing::ExitedWithCode(1), "");
    const ConfigData saved = record_from<ConfigData>(read_bytes(dir / "VORNEX.DAT"));
    EXPECT_EQ(text_of(saved.Descript), "Fresh words");
}

}  // namespace
}  // namespace vx::test
