/*
 * Checks how display-file text becomes screen rows, and how those rows become terminal bytes and
 * an HTML page. The interpreter tests feed a string or a scratch file through the view functions
 * with a fixed clock, then flatten the Document with text_of and colours_of, so that an expected
 * screen is one plain string. The DisplayFileLines tests follow "%" lines to files in a scratch
 * folder, which the names reach as drive C:, and pin the limits on depth, count and size. The last
 * tests drive the argument parser, view_main and the key reader with the standard streams captured
 * or swapped for a pipe, and put them back afterwards.
 */
#include <unistd.h>

#include <cstdio>

#include "display_screen.h"
#include "dos_path.h"
#include "render.h"
#include "test_support.h"
#include "viewer.h"

namespace vx::test {
namespace {

using view::Document;
using view::Item;
using view::Mark;

// A fixed clock keeps the expected strings constant. The one-digit month, day, hour and minute
// show the zero padding: 03/05/26 and 09:07.
const pc::DateTime when = {2026, 3, 5, 9, 7, 3};

// render_ansi cuts its output into pieces at pauses; joining them lets a test compare the bytes
// without regard to the cuts.
std::string joined(const std::vector<std::string>& pieces) {
    std::string out;
    for (const auto& piece : pieces) out += piece;
    return out;
}

// Rows as their text, "\n" where a line ends, and the marks in brackets.
std::string text_of(const Document& doc) {
    std::string out;
    for (const Item& item : doc.items) {
        if (item.mark == Mark::clear_screen) out += "[CLS]";
        if (item.mark == Mark::more) out += "[MORE]";
        for (const auto& cell : doc.cells_of(item)) out += static_cast<char>(cell.ch);
        // Only a run of empty lines has a repeat above 1, so a row with text adds one line feed
        // here. A row cut by a clear or a pause, or left open at the end of the text, has no
        // line_end and adds none.
        if (item.mark == Mark::row && item.line_end) out.append(item.repeat, '\n');
    }
    return out;
}

// The attribute of every cell, in hex, one run of the same attribute as one entry.
std::string colours_of(const Document& doc) {
    std::string out;
    // No attribute is -1, so the first cell is always listed. Only cells count: a colour code with
    // no character after it leaves no entry.
    int last = -1;
    for (const Item& item : doc.items) {
        for (const auto& cell : doc.cells_of(item)) {
            if (cell.attr == last) continue;
            // Two hex digits, a blank and the closing zero fill the four bytes exactly.
            char hex[4];
            std::snprintf(hex, sizeof hex, "%02X ", cell.attr);
            out += hex;
            last = cell.attr;
        }
    }
    // Drops the blank after the last entry; a document of marks alone has no cells and stays "".
    if (!out.empty()) out.pop_back();
    return out;
}

// One input with the screen it must give, in the notation of text_of and colours_of.
struct CodeCase {
    const char* name;
    std::string input;
    std::string text;
    std::string colours;
};

// The time case tells columns from bytes: @SYSTIME@ is 9 bytes but puts 5 cells, so with 74 dashes
// the row is 79 wide and does not wrap, where 9 columns would make 83. In the tab case A leaves
// the cursor in column 1, and blanks follow up to column 8, seven of them. The Ctrl-Z literal is
// split in two because C and D would otherwise be read as more hex digits of the escape.
TEST(DisplayCodes, TextColoursAndMarks) {
    const std::string eighty(80, 'x');
    const CodeCase cases[] = {
        {"LF ends a line", "AB\nC", "AB\nC", "07"},
        {"CR LF ends a line", "AB\r\nC\r\n", "AB\nC\n", "07"},
        {"colour codes", "@X1EA@X9FB@XF0C", "ABC", "1E 9F F0"},
        {"lower-case digits", "@X1eA", "A", "1E"},
        {"colour carries to the next line", "@X4EA\nB", "A\nB", "4E"},
        {"short code at the end", "A@X1", "A@X1", "07"},
        {"whole code at the end of the text", "A@X1E", "A", "07"},
        {"whole code at the end of a line", "A@X1E\nB", "A\nB", "07 1E"},
        {"letters that are no digits", "@XZZA@X1GB", "@XZZA@X1GB", "07"},
        {"unknown and lower-case words", "@CLR@@cls@a@b", "@CLR@@cls@a@b", "07"},
        {"clear screen cuts the row", "A@CLS@B", "A[CLS]B", "07"},
        {"pause", "@MORE@@CLS@\n", "[MORE][CLS]\n", ""},
        {"date and time as the BBS shows them", "@SYSDATE@ @SYSTIME@", "03/05/26 09:07", "07"},
        {"a time cell takes 5 columns, not 9", "@SYSTIME@" + std::string(74, '-') + "\n", "09:07" + std::string(74, '-') + "\n", "07"},
        {"wraps at 80", eighty + "yz", eighty + "\nyz", "07"},
        {"tab to the next stop of 8", "A\tB", "A       B", "07"},
        {"Ctrl-Z ends the text", "AB\x1a" "CD", "AB", "07"},
        {"a % inside a line is text", "50% off", "50% off", "07"},
    };
    for (const auto& c : cases) {
        const Document doc = view::interpret(c.input, when);
        EXPECT_EQ(text_of(doc), c.text) << c.name;
        EXPECT_EQ(colours_of(doc), c.colours) << c.name;
    }
}

// A DOS console moves to the next line as soon as column 80 is written, so the
// line end after a full row leaves an empty line; xterm waits for the next character.
TEST(DisplayCodes, AFullRowEndsAsOnADosConsoleOrAsOnXterm) {
    const std::string full(80, '=');
    // The two looks differ in when a row of 80 ends. For the full row, CR LF and A, the DOS wrap
    // ends the row at cell 80 and the line feed then ends an empty one, giving two line ends; the
    // VT wrap leaves the cursor at column 80 and the line feed ends that same row, giving one. A
    // pause cuts the full VT row without ending it, so the line end comes after the mark, just
    // before A.
    const struct {
        const char* name;
        std::string input;
        std::string dos;
        std::string vt;
    } cases[] = {
        {"line end after a full row", full + "\r\nA", full + "\n\nA", full + "\nA"},
        {"text after a full row", full + "AB", full + "\nAB", full + "\nAB"},
        {"two full rows in one line", full + full + "\n", full + "\n" + full + "\n\n", full + "\n" + full + "\n"},
        {"a pause after a full row", full + "@MORE@A", full + "\n[MORE]A", full + "[MORE]\nA"},
        {"a tab that fills the row", std::string(78, '-') + "\t\n", std::string(78, '-') + "  \n\n",
         std::string(78, '-') + "  \n"},
        {"a colour code after a full row", full + "@X1E\n", full + "\n\n", full + "\n"},
        {"a row of 79 columns", std::string(79, '-') + "\nA", std::string(79, '-') + "\nA", std::string(79, '-') + "\nA"},
    };
    for (const auto& c : cases) {
        // Called without a wrap, interpret must behave as the DOS console does.
        EXPECT_EQ(text_of(view::interpret(c.input, when)), c.dos) << c.name;
        EXPECT_EQ(text_of(view::interpret(c.input, when, view::Notes::sysop, view::Wrap::vt)), c.vt) << c.name;
    }
    // Each look shows the empty line: the terminal's and the web page's.
    const Document doc = view::interpret(full + "\r\nA", when);
    // The second line feed has no reset before it, because ending the full row left no colour set,
    // and A must then send its colour again. The last reset and line feed come from finish, since
    // the text itself ends with its line open.
    EXPECT_EQ(joined(view::render_ansi(doc, false)), "\x1b[0;37;40m" + full + "\x1b[0m\n\n\x1b[0;37;40mA\x1b[0m\n");
    EXPECT_NE(view::render_html(doc, "").find("<pre class=\"screen\">\n" + full + "\n\nA</pre>"), std::string::npos);
}

TEST(DisplayCodes, ARunOfEmptyLinesIsOneItemAndLineFeedsAlone) {
    // The line feed after A ends A's own row, so the thousand that follow are the empty lines.
    // DocumentSink adds them up in the repeat of one item, between the row of A and the open row
    // of B.
    const Document doc = view::interpret("A\n" + std::string(1000, '\n') + "B", when);
    // An assertion that stops the test, since the next line indexes the second item.
    ASSERT_EQ(doc.items.size(), 3u);
    EXPECT_EQ(doc.items[1].repeat, 1000u);
    EXPECT_EQ(text_of(doc), "A\n" + std::string(1000, '\n') + "B");
    EXPECT_EQ(joined(view::render_ansi(doc, false)),
              "\x1b[0;37;40mA\x1b[0m\n" + std::string(1000, '\n') + "\x1b[0;37;40mB\x1b[0m\n");
}

TEST(DisplayCodes, NoRowIsWiderThanTheScreen) {
    // 250 + 30 cells make three rows of 80 and one of 40. The fourth holds the last 10 "#" and the
    // 30 "*", so the colour change falls inside a row and must not start a new one.
    const Document doc = view::interpret(std::string(250, '#') + "@X1F" + std::string(30, '*'), when);
    ASSERT_EQ(doc.items.size(), 4u);
    for (const Item& item : doc.items) EXPECT_LE(item.width, 80u);
    EXPECT_EQ(doc.items[3].width, 40u);
    EXPECT_EQ(doc.cells_of(doc.items[3]).back(), (view::Cell{'*', 0x1F}));
}

class DisplayFileLines : public ScratchDir {};

TEST_F(DisplayFileLines, ShownInPlaceFoundCaseInsensitively) {
    write_bytes(dir / "GEN/TOP", "@X1ETOP\r\n");
    // The blank and the CR after the name are trimmed before the lookup. The "%" line adds no line
    // end of its own: the one after TOP is the file's. The colour set inside the file stays in
    // force after it, which is why the next line sets 07 again.
    const Document doc = view::interpret("%c:\\gen\\top \r\n@X07AFTER", when);
    EXPECT_EQ(text_of(doc), "TOP\nAFTER");
    EXPECT_EQ(colours_of(doc), "1E 07");
}

TEST_F(DisplayFileLines, NamesThatShowNoFileLeaveADimNoteThatSaysWhy) {
    fs::create_directories(dir / "GEN/FOLDER");
    // The link's target is read relative to its own folder, so it points at itself and opening it
    // fails with the system's error for too many links.
    fs::create_symlink("LOOP", dir / "GEN/LOOP");
    // The drive letter has no mapping, so no host path is found; the note tells the sysop which
    // variable to set.
    const std::string unmapped = "Q:\\UNMAPPED\\X: drive Q: is not mapped (set VORNEX_DRIVE_Q)";
    const struct {
        std::string name;
        std::string for_sysop;  // on the terminal and on standard error
        // The two texts part only where the name led to no host path at all: then the reason may
        // name a host folder or setting, and the page says just "not found".
        std::string for_public; // on a web page, which names no host folder
    } cases[] = {
        {"C:\\GEN\\NONE", "C:\\GEN\\NONE: not found", "C:\\GEN\\NONE: not found"},
        {"C:\\GEN\\FOLDER", "C:\\GEN\\FOLDER: a folder, not a display file", "C:\\GEN\\FOLDER: a folder, not a display file"},
        {"C:\\GEN\\LOOP", "C:\\GEN\\LOOP: too many levels of symbolic links", "C:\\GEN\\LOOP: too many levels of symbolic links"},
        {"C:\\NOFOLDER\\X", "C:\\NOFOLDER\\X: no folder NOFOLDER in " + dir.string(), "C:\\NOFOLDER\\X: not found"},
        {"Q:\\UNMAPPED\\X", unmapped, "Q:\\UNMAPPED\\X: not found"},
        {"", "\"%\" without a file name", "\"%\" without a file name"},
    };
    // A note longer than the screen, as one naming a long scratch folder, goes on in the next row.
    const auto in_rows = [](const std::string& line) {
        std::string rows;
        // Cuts the line at 80 columns, as the wrap does: a line of 100 characters gives rows of 80
        // and 20.
        for (std::size_t at = 0; at < line.size(); at += 80) rows += (at > 0 ? "\n" : "") + line.substr(at, 80);
        return rows;
    };
    for (const auto& c : cases) {
        const std::string input = "%" + c.name + "\r\nX";
        const Document sysop = view::interpret(input, when);
        EXPECT_EQ(text_of(sysop), in_rows("(" + c.for_sysop + ")") + "\nX") << c.name;
        // The note is written in its own attribute and leaves the current one alone, so X comes
        // out in 07 with no code to restore it.
        EXPECT_EQ(colours_of(sysop), "08 07") << c.name;
        // The note list carries the sysop's wording in all three modes, because the sink is told
        // before the mode decides what goes on the screen.
        EXPECT_EQ(sysop.notes, std::vector<std::string>{c.for_sysop}) << c.name;
        const Document page = view::interpret(input, when, view::Notes::public_text);
        EXPECT_EQ(text_of(page), "(" + c.for_public + ")\nX") << c.name;
        EXPECT_EQ(page.notes, std::vector<std::string>{c.for_sysop}) << c.name;
        // With notes left out the "%" line must vanish whole; the line before it shows that no
        // empty row stays in its place.
        const Document bare = view::interpret("A\r\n" + input, when, view::Notes::left_out);
        EXPECT_EQ(text_of(bare), "A\nX") << c.name;
        EXPECT_EQ(bare.notes, std::vector<std::string>{c.for_sysop}) << c.name;
    }
}

// The file is read a block at a time: a code or a "%" line cut by the end of
// a block is carried out whole once the rest comes.
TEST_F(DisplayFileLines, CodesAndNamesAcrossTheEndOfARead) {
    write_bytes(dir / "GEN/TOP", "TOP\r\n");
    // The text is passed in as a string; this file only gives the path an identity in the chain of
    // files being shown.
    write_bytes(dir / "MENU", "");
    // Must equal the interpreter's chunk size, or the cuts below fall elsewhere and the test no
    // longer covers them.
    constexpr std::size_t block = std::size_t{1} << 16;
    for (std::size_t before = 0; before <= 30; ++before) {
        std::string filler(block - before, 'x');  // lines of 63 columns, so that none fills the row
        for (std::size_t at = 63; at < filler.size(); at += 64) filler[at] = '\n';
        // The text under test must start a line of its own whatever the filler's length.
        filler.back() = '\n';
        const std::string text = filler + "@X1E@SYSDATE@\r\n%C:\\GEN\\TOP\r\n@MORE@";
        const Document doc = view::interpret_file(text, (dir / "MENU").string(), when);
        const std::string shown = text_of(doc);
        // Only the end is compared, and a failure prints the last 30 characters, not the 64 KiB of
        // filler.
        EXPECT_TRUE(shown.ends_with("x\n03/05/26\nTOP\n[MORE]")) << before << ": " << shown.substr(shown.size() - 30);
        EXPECT_EQ(colours_of(doc), "07 1E") << before;
    }
}

// No name longer than the host's longest path names a file: a "%" line is held
// no further than that, its note heads the name alone in a line that fits the
// screen and standard error, and the rest of the line is passed over.
TEST_F(DisplayFileLines, ANameTooLongToNameAFileIsHeldNoFurther) {
    write_bytes(dir / "GEN/TOP", "top\r\n");
    // The name one byte too long ends in TOPX, which exists. Were it looked up, "topx" would show;
    // the note proves that the length is judged first.
    write_bytes(dir / "GEN/TOPX", "topx\r\n");
    std::string longest = "C:";  // C:\.\.\...\GEN\TOP: as long as a name that is looked up can be
    while (longest.size() < pc::longest_name - 8) longest += "\\.";
    // These 8 characters bring the name to the limit exactly. Each "\." added above names the same
    // folder again, so the name grows without a deep tree on the disk.
    longest += "\\GEN\\TOP";
    ASSERT_EQ(longest.size(), pc::longest_name);
    const std::string head = longest.substr(0, 24) + "...";
    const std::string past = head + ": over " + std::to_string(pc::longest_name) + " bytes, left out";
    // Blanks past the longest name may still turn out to be trailing ones, so they are dropped
    // from the held line as they come. The case with an X after them shows that the line is still
    // known to be too long.
    const std::string blanks(200000, ' ');  // more than a read
    const std::string megabyte(1 << 20, 'N');
    const struct {
        const char* name;
        std::string input;
        std::string shown;
        // The megabyte case leaves this empty as well, so its note is checked for count and length
        // but not for wording.
        std::string note;  // on standard error; none when the file is shown
    } cases[] = {
        {"the longest name", "%" + longest + "\r\nX", "top\nX", ""},
        {"the longest name, blanks after it over reads", "%" + longest + blanks + "\r\nX", "top\nX", ""},
        {"one byte more", "%" + longest + "X\r\nX", "(" + past + ")\nX", past},
        {"more after the blanks", "%" + longest + blanks + "X\r\nX", "(" + past + ")\nX", past},
        {"a megabyte over many reads", "%" + megabyte + "\r\nX",
         "(" + megabyte.substr(0, 24) + "...: over " + std::to_string(pc::longest_name) + " bytes, left out)\nX", ""},
        {"to the end of the text", "%" + longest + "X", "(" + past + ")\n", past},
        {"up to a Ctrl-Z", "%" + longest + "X" + megabyte + "\x1a\nX", "(" + past + ")\n", past},
    };
    for (const auto& c : cases) {
        const Document doc = view::interpret(c.input, when);
        EXPECT_EQ(text_of(doc), c.shown) << c.name;
        // An expected screen that opens with a bracket is one that shows a note, and there must be
        // exactly one, however many reads the line took.
        EXPECT_EQ(doc.notes.size(), c.shown.starts_with("(") ? 1u : 0u) << c.name;
        if (!c.note.empty() && !doc.notes.empty()) {
            EXPECT_EQ(doc.notes[0], c.note) << c.name;
        }
        // The limit holds because the name is cut to 24 bytes: the prefix takes 13, the head with
        // its dots 27 and the fixed words 23, 63 in all, which leaves 16 for the number.
        for (const auto& note : doc.notes) EXPECT_LE(("vornex-view: " + note).size(), 79u) << c.name;
    }
}

TEST_F(DisplayFileLines, FilesFarLargerThanAnyMenuAreRefused) {
    // Sparse, so it costs no disk; an endless device such as /dev/zero is refused the same way.
    std::ofstream(dir / "HUGE").close();
    // One byte past the limit is the smallest size that must be refused.
    fs::resize_file(dir / "HUGE", view::largest_display_file + 1);
    const Document doc = view::interpret("%C:\\HUGE", when);
    // Compared inside EXPECT_TRUE so that a failure prints a count of items and not the whole
    // text.
    EXPECT_TRUE(text_of(doc) == "(C:\\HUGE: too large, not shown)\n") << doc.items.size() << " items";
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // Named on the command line, the same file ends the run with status 1 and an empty standard
    // output, where a "%" line only leaves a note.
    const int status = view::view_main({true, false, (dir / "HUGE").string()});
    const bool quiet = testing::internal::GetCapturedStdout().empty();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(quiet);
    EXPECT_NE(err.find("not a display file"), std::string::npos) << err;
}

TEST_F(DisplayFileLines, AFileNamingItselfIsShownOnce) {
    write_bytes(dir / "SELF", "A\r\n%C:\\SELF\r\nB\r\n");
    // Passing the host path puts SELF in the chain of open files before its text is read, so its
    // own "%" line is caught the first time.
    const Document self = view::interpret_file(read_bytes(dir / "SELF"), (dir / "SELF").string(), when);
    EXPECT_EQ(text_of(self), "A\n(C:\\SELF: shown already, not again)\nB\n");

    write_bytes(dir / "ONE", "1\r\n%C:\\TWO\r\n");
    write_bytes(dir / "TWO", "2\r\n%C:\\ONE\r\n");
    // No host path is given here, so the chain starts empty: ONE opens, then TWO, and the second
    // ONE is found in it. A file leaves the chain once it is done, so naming one file twice in a
    // row is no loop.
    EXPECT_EQ(text_of(view::interpret("%C:\\ONE\n", when)), "1\n2\n(C:\\ONE: shown already, not again)\n");
}

TEST_F(DisplayFileLines, EightFilesBelowTheShownOneAndNoDeeper) {
    for (int n = 1; n <= 10; ++n)
        write_bytes(dir / ("F" + std::to_string(n)), std::to_string(n) + "\r\n%C:\\F" + std::to_string(n + 1) + "\r\n");
    const Document doc = view::interpret_file(read_bytes(dir / "F1"), (dir / "F1").string(), when);
    // F1 is in the chain from the start. F9 is opened with eight files in the chain, the deepest
    // allowed; F10 meets nine and is refused before it is opened.
    EXPECT_EQ(text_of(doc), "1\n2\n3\n4\n5\n6\n7\n8\n9\n(C:\\F10: too deep, not shown)\n");
}

TEST_F(DisplayFileLines, FilesNamingEachOtherManyTimesOverStopAtOneNote) {
    // 70 names of B, each naming C 70 times: 4,970 "%" lines in all.
    std::string a, b;
    // One B costs 71 names, itself and its 70 of C. Fifty-seven of them use 4,047; the next B and
    // 48 of its C lines reach 4,096, and the C after that gets the note.
    for (int i = 0; i < 70; ++i) a += "%C:\\B\r\n", b += "%C:\\C\r\n";
    write_bytes(dir / "A", a + "END\r\n");
    write_bytes(dir / "B", b);
    write_bytes(dir / "C", "c\r\n");
    const Document doc = view::interpret_file(read_bytes(dir / "A"), (dir / "A").string(), when);
    // Once the limit is met, later "%" lines are passed over in silence, so one note stands for
    // the remaining ones. Plain text goes on, which is why END still shows.
    EXPECT_EQ(doc.notes, std::vector<std::string>{"C:\\C: not shown, 4096 \"%\" lines followed in all"});
    const std::string text = text_of(doc);
    EXPECT_TRUE(text.ends_with("c\n(C:\\C: not shown, 4096 \"%\" lines followed in all)\nEND\n")) << text.substr(text.size() - 80);
}

TEST_F(DisplayFileLines, ARunShowsNoMoreThanOneFileMayHold) {
    const std::string text = "%C:\\BIG\r\n%C:\\HELLO\r\n";
    write_bytes(dir / "HELLO", "hello\r\n");  // 7 bytes
    const struct {
        // HELLO is 7 bytes: with 7 left the total lands on the limit, which is allowed, and with 6
        // it would pass it by one.
        std::size_t left;  // room left for HELLO once BIG and the text naming both are taken in
        std::string shown;
    } cases[] = {
        {7, "hello\n"},
        {6, "(C:\\HELLO: not shown, would pass the 64 MiB a run shows)\n"},
    };
    for (const auto& c : cases) {
        // Taken in whole, yet nothing of it shows after its Ctrl-Z; sparse, so it costs no disk.
        write_bytes(dir / "BIG", "\x1a");
        // The size subtracts the naming text because that text is counted before any file is
        // opened.
        fs::resize_file(dir / "BIG", view::largest_display_file - text.size() - c.left);
        EXPECT_EQ(text_of(view::interpret(text, when)), c.shown) << c.left;
    }
}

// Standard input has no size to refuse it by: it is cut where the room ends,
// and says so there, on a page that leaves the other notes out too.
TEST_F(DisplayFileLines, StandardInputPastTheRoomIsCutWithANote) {
    const std::string first = "%C:\\BIG\r\n";
    write_bytes(dir / "BIG", "\x1a");
    fs::resize_file(dir / "BIG", view::largest_display_file - first.size() - 8);
    // Handed over in two reads, so that BIG is taken in before the second is counted. Eight bytes
    // of room are left then: "hello", CR and LF take 7, and "w" is the last one to fit.
    std::vector<std::string> reads{first, "hello\r\nworld\r\n"};
    std::size_t next = 0;
    // The known size of 0 makes the bytes count as they come in, as for a pipe. An empty read
    // means the end.
    view::ByteSource source{[&](char* buffer, std::size_t) {
                                const std::string got = next < reads.size() ? reads[next++] : "";
                                std::copy(got.begin(), got.end(), buffer);
                                return pc::ReadResult{got.size(), 0};
                            },
                            {}, 0, {}};
    view::DocumentSink sink;
    // False tells the caller that the text was cut.
    EXPECT_FALSE(view::interpret_stream(source, sink, when, view::Notes::left_out));
    EXPECT_EQ(text_of(sink.doc), "hello\nw\n(the rest not shown, past the 64 MiB a run shows)\n");
}

TEST(AnsiLook, ColoursGlyphsAndResets) {
    // The expected codes follow from the attribute. 1E is foreground 14 on background 1: bright,
    // so 90 + 3, and blue, 40 + 4. E4 has the blink bit set, background 6 and foreground 4, which
    // gives 43, 31 and the extra 5.
    const struct {
        const char* name;
        std::string input;
        std::string ansi;
    } cases[] = {
        {"yellow on blue", "@X1EA", "\x1b[0;93;44mA\x1b[0m\n"},
        {"red on brown, blinking", "@XE4A", "\x1b[0;31;43;5mA\x1b[0m\n"},
        {"one code per change of colour", "@X07AB@X07C", "\x1b[0;37;40mABC\x1b[0m\n"},
        {"box drawing as Unicode", "\xda\xc4\xbf", "\x1b[0;37;40m┌─┐\x1b[0m\n"},
        {"control bytes as glyphs, never raw", "\x1b[2J", "\x1b[0;37;40m←[2J\x1b[0m\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(joined(view::render_ansi(view::interpret(c.input, when), false)), c.ansi) << c.name;
}

TEST(AnsiLook, PausesAndClearsOnlyWhenPaged) {
    const Document doc = view::interpret("A\n@MORE@@CLS@\nB\n", when);
    const auto unpaged = view::render_ansi(doc, false);
    // Unpaged output never stops, so the @MORE@ mark makes no cut.
    ASSERT_EQ(unpaged.size(), 1u);
    EXPECT_EQ(unpaged[0].find("\x1b[2J"), std::string::npos);
    EXPECT_NE(unpaged[0].find("B"), std::string::npos);

    const auto paged = view::render_ansi(doc, true);
    // The writer flushes before it asks whether to go on, and the answer opens the next piece;
    // without that flush, bytes from before the pause would land after it.
    ASSERT_EQ(paged.size(), 2u);
    EXPECT_EQ(paged[0].find("B"), std::string::npos);
    // The clear must come straight after the 4-byte reset, so that the screen is not cleared in
    // the colour of the last text.
    EXPECT_EQ(paged[1].find("\x1b[H\x1b[2J"), 0u + paged[1].find("\x1b[0m") + 4);
    EXPECT_NE(paged[1].find("B"), std::string::npos);
}

TEST(HtmlLook, StandaloneEscapedAndPaged) {
    const std::string page = view::render_html(
        view::interpret("@X9F<script>alert(1)</script> & \xb3\r\n@CLS@\r\n@X1Ex", when), "menu <1>");
    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_NE(page.find("&lt;script&gt;alert(1)&lt;/script&gt; &amp; │"), std::string::npos);
    EXPECT_NE(page.find("<title>menu &lt;1&gt;</title>"), std::string::npos);
    // None of the usual ways to fetch something from elsewhere may appear, so the saved page shows
    // the same with no network.
    for (const char* outside : {"http", "src=", "url(", "@import"}) EXPECT_EQ(page.find(outside), std::string::npos) << outside;
    EXPECT_NE(page.find("<span class=x9f>&lt;script"), std::string::npos);
    EXPECT_NE(page.find(".x9f{color:#ffffff;background:#0000aa;animation:k "), std::string::npos);
    EXPECT_NE(page.find(".x0e{color:#ffff55;background:#000000}"), std::string::npos);
    // The empty row after the clear survives the parser's eating of a first line end.
    EXPECT_NE(page.find("<pre class=\"screen\">\n\n<span class=x1e>x</span>"), std::string::npos);
    // The page's own grey on black needs no span.
    const std::string bare = view::render_html(view::interpret("@X1EA@X07B\r\nC@X1ED", when), "");
    EXPECT_NE(bare.find("<pre class=\"screen\">\n<span class=x1e>A</span>B\nC<span class=x1e>D</span></pre>"),
              std::string::npos) << bare;
    EXPECT_EQ(bare.find(".x07{"), std::string::npos);
    // A run goes on over a line end, which draws nothing.
    EXPECT_NE(view::render_html(view::interpret("@X1EA\r\nB", when), "").find("<span class=x1e>A\nB</span></pre>"),
              std::string::npos);
}

TEST(ViewerRun, ArgumentsAndUnreadableFiles) {
    const struct {
        std::vector<const char*> args;
        // -1 means that the options are filled in and the run goes on; 0 and 2 are exit statuses
        // for a request answered and a command line refused.
        int status;
        std::string file = {};
    } cases[] = {
        {{"vornex-view"}, 2},
        {{"vornex-view", "--bogus", "F"}, 2},
        {{"vornex-view", "A", "B"}, 2},
        {{"vornex-view", "--version"}, 0},
        {{"vornex-view", "--help", "F"}, 0},
        {{"vornex-view", "--help", "-x"}, 2},
        {{"vornex-view", "--bogus", "--version"}, 2},
        {{"vornex-view", "--no-pause", "--html", "F"}, -1, "F"},
        {{"vornex-view", "--", "-x"}, -1, "-x"},
        {{"vornex-view", "--html", "--", "--"}, -1, "--"},
        {{"vornex-view", "--", "-x", "-y"}, 2},
        {{"vornex-view", "-x", "--"}, 2},
        {{"vornex-view", "--"}, 2},
    };
    for (const auto& c : cases) {
        std::vector<char*> argv;
        for (const char* arg : c.args) argv.push_back(const_cast<char*>(arg));
        view::ViewOptions options;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_EQ(view::parse_view_arguments(static_cast<int>(argv.size()), argv.data(), options), c.status)
            << c.args.size() << " " << c.args.back();
        if (c.status == -1) {
            // The file is only looked at when parsing succeeded. After "--" a word is a file name
            // whatever it starts with, even a second "--".
            EXPECT_EQ(options.file, c.file) << c.args.back();
        }
        const std::string out = testing::internal::GetCapturedStdout();
        // The text is not needed, but the capture must be ended: GoogleTest allows one capture of
        // a stream at a time, and the next case starts another.
        testing::internal::GetCapturedStderr();
        // A refused command line prints no help: the sysop sees only why it was refused.
        if (c.status == 2) {
            EXPECT_EQ(out, "") << c.args.back();
        }
    }
    // One path that does not exist and one that is a folder: both give status 1, not the 2 of a
    // bad command line, and the message names the path.
    for (const char* path : {"/nonexistent/CNFN", "/"}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(view::view_main({true, false, path}), 1) << path;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.rfind(std::string("vornex-view: ") , 0), 0u) << err;
        EXPECT_NE(err.find(path), std::string::npos) << err;
    }
}

class ViewerPage : public ScratchDir {};

TEST_F(ViewerPage, LeavesNotesToStandardErrorAndNamesNoHostFolder) {
    // The menu names a folder that is not there and then itself, so both kinds of note arise
    // around one line of real text.
    write_bytes(dir / "PCB/GEN/CNFN", "%C:\\NOFOLDER\\HEADER.MSG\r\n%C:\\PCB\\GEN\\CNFN\r\nmenu\r\n");
    for (const bool notes : {false, true}) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int status = view::view_main({false, true, (dir / "PCB/GEN/CNFN").string(), notes});
        const std::string page = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, 0);
        EXPECT_NE(page.find("<title>CNFN</title>"), std::string::npos);
        EXPECT_NE(page.find("menu"), std::string::npos);
        // The note must be on the page exactly when the option asks for it, so one comparison
        // covers both rounds.
        EXPECT_EQ(page.find("(C:\\NOFOLDER\\HEADER.MSG: not found)") != std::string::npos, notes) << page;
        EXPECT_EQ(page.find("(C:\\PCB\\GEN\\CNFN: shown already, not again)") != std::string::npos, notes);
        // Holds with notes on as well: the folder's path goes to standard error alone, as the next
        // check shows.
        EXPECT_EQ(page.find(dir.string()), std::string::npos) << page;
        EXPECT_NE(err.find("vornex-view: C:\\NOFOLDER\\HEADER.MSG: no folder NOFOLDER in " + dir.string()),
                  std::string::npos) << err;
    }
}

TEST(PauseKeys, AnEscapeSequenceIsOneKeyAndEscAloneStops) {
    using view::Answer;
    const struct {
        const char* name;
        std::string typed;
        Answer answer;
        // Bytes beyond the key must stay in the pipe, so a reader that takes in too much fails
        // here even when its answer is right.
        std::string left;  // unread after the key
    } cases[] = {
        {"space", " b", Answer::go_on, "b"},
        {"q", "q", Answer::stop, ""},
        {"Q", "Q", Answer::stop, ""},
        {"Ctrl-C", "\x03", Answer::interrupt, ""},
        {"Esc alone", "\x1b", Answer::stop, ""},
        {"Esc twice", "\x1b\x1b", Answer::stop, ""},
        {"Up", "\x1b[Aq", Answer::go_on, "q"},
        {"Up, application mode", "\x1bOAq", Answer::go_on, "q"},
        {"F5", "\x1b[15~q", Answer::go_on, "q"},
        {"Alt-x", "\x1bxq", Answer::go_on, "q"},
        {"F12", "\x1b[24~q", Answer::go_on, "q"},
        // A key that no key of the PC sends is a key all the same.
        {"Ctrl-Up", "\x1b[1;5Aq", Answer::go_on, "q"},
        {"input ended", "", Answer::go_on, ""},
    };
    // Without a terminal the keyboard reads standard input.
    const int saved_in = dup(STDIN_FILENO);
    for (const auto& c : cases) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        // Written before anyone reads; a few bytes fit the pipe's buffer, so this cannot block.
        ASSERT_EQ(write(fds[1], c.typed.data(), c.typed.size()), static_cast<ssize_t>(c.typed.size()));
        // Descriptor 0 and fds[0] now share one pipe, so what read_answer leaves can be read below
        // through fds[0].
        dup2(fds[0], STDIN_FILENO);
        // The writing end stays open, as a terminal does, so that a lone Esc is told by the wait.
        if (c.typed.empty()) close(fds[1]);
        EXPECT_EQ(view::read_answer(), c.answer) << c.name;
        // With the writing end closed, the loop below meets the end of the input after the last
        // byte; left open, it would wait forever.
        if (!c.typed.empty()) close(fds[1]);
        std::string left;
        char byte = 0;
        while (read(fds[0], &byte, 1) == 1) left += byte;
        close(fds[0]);
        EXPECT_EQ(left, c.left) << c.name;
    }
    // Also lets go of the last pipe, which descriptor 0 still held.
    dup2(saved_in, STDIN_FILENO);
    close(saved_in);
}

}  // namespace
}  // namespace vx::test
