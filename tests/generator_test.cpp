/*
 * Runs the menu generator whole, through its entry point, against files laid down in a scratch
 * folder, and checks what comes out: the menu's bytes, the console text, the tones, the error
 * lines and the progress screen. A test writes the settings and the records first, then calls
 * run(), which starts a new bench, sets its clock and copies the results into a MenuRun. The
 * screen is not copied, so tests read it straight after the run, before another start of the
 * bench. Files stay in the folder between the runs of one test, which lets a loop change the
 * settings or the records alone. One test calls the in-memory road instead and compares it with a
 * run.
 */
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <regex>

#include "console.h"
#include "cp437.h"
#include "generator.h"
#include "session.h"
#include "test_bench.h"
#include "test_support.h"

namespace vx::test {
namespace {

// No two of the colour codes are alike, so a generator that takes the wrong field for a cell or a
// box shows up in the coded document.
ConfigFile sample_config() {
    ConfigFile config{};
    set_text(config.BBSName, "SAMPLE BBS");
    set_text(config.CNFNLoc, "C:\\GEN\\CNFN");
    set_text(config.TopFile, "C:\\PCB\\GEN\\HEADER.MSG");
    set_text(config.PageSep, "@MORE@@CLS@");
    set_text(config.BotFile, "C:\\PCB\\GEN\\FOOTER.MSG");
    const struct {
        // A reference, so that the loop below writes into config itself and not into a copy.
        ColourCode& field;
        const char* code;
    } codes[] = {
        {config.TitleBoxClr, "@X1B"}, {config.DataBoxClr, "@X09"}, {config.TotalBoxClr, "@X1F"},
        {config.BBSColor, "@X1E"},    {config.SysColor, "@X1A"},   {config.TitleColor, "@X1C"},
        {config.TimeColor, "@X1D"},   {config.NumberColor, "@X0A"}, {config.NameColor, "@X0B"},
        {config.DescColor, "@X0C"},   {config.BltColor, "@X0D"},   {config.DirColor, "@X0E"},
        {config.DoorColor, "@X0F"},   {config.NetColor, "@X02"},   {config.TotBlt, "@X4E"},
        {config.TotDir, "@X4D"},      {config.TotDoor, "@X4C"},    {config.TotConf, "@X4B"},
        {config.TotText, "@X47"},
    };
    for (const auto& code : codes) set_code(code.field, code.code);
    return config;
}

ConfigData main_board() {
    ConfigData row = make_record(0, "MAIN", "Main board", "", 12, 3, 4);
    set_code(row.NumberColor, "@X0E");
    set_code(row.NameColor, "@X0B");
    // All five bytes are cleared, which leaves the field without a code; the expected rows show
    // @X07 in front of the NetId cell for it.
    std::memset(row.NetColor, 0, 5);
    for (auto* field : {&row.BltColor, &row.DirColor, &row.DoorColor}) set_code(*field, "@X0A");
    return row;
}

// Holds copies of one run's results, so a test may start the bench again and still compare them,
// as the in-memory test does.
struct MenuRun {
    int status;
    std::string out;
    std::vector<pc::Tone> tones;
    std::string document;  // as UTF-8, CR LF kept
    std::vector<std::string> failures;  // the lines for standard error
};

class GeneratorTest : public ScratchDir {
protected:
    // A length below the full size cuts the file short, as an incomplete settings file would be;
    // fields past the cut are then not in the file at all.
    void write_config(const ConfigFile& config, std::size_t length = sizeof(ConfigFile)) {
        write_bytes(dir / "VORNEX.CFG", bytes_of(config).substr(0, length));
    }
    // The tail goes in as raw bytes after the last whole record, to make a file whose size is no
    // multiple of the record's.
    void write_records(const std::vector<ConfigData>& records, const std::string& tail = "") {
        std::string bytes;
        for (const auto& record : records) bytes += bytes_of(record);
        write_bytes(dir / "VORNEX.DAT", bytes + tail);
    }
    // The default moment has one digit each for month, day, hour, minute and second, so 03/05/24
    // and 09:07:03 in the expected texts also prove the padding with zeros.
    MenuRun run(pc::DateTime when = {2024, 3, 5, 9, 7, 3}) {
        // Must stay a reference: the clock has to be set on the bench that vornex_main uses, and
        // the output is read back from that same bench.
        auto& bench = pc::start_test();
        bench.clock = when;
        const int status = gen::vornex_main();
        // The place is fixed and does not follow CNFNLoc. A test that sends the menu elsewhere
        // gets an empty document here, or the file an earlier run of the same test left behind.
        const auto menu = dir / "GEN/CNFN";
        return {status, bench.stdout_text, bench.tones,
                fs::exists(menu) ? pc::cp437_to_utf8(read_bytes(menu), false) : std::string(), bench.failures};
    }
    void SetUp() override {
        ScratchDir::SetUp();
        // The menu's folder has to be there before the run: the C:\NOPE case below shows that a
        // folder that does not exist ends the run and is not made.
        fs::create_directories(dir / "GEN");
    }
};

// Takes out "@X" and the two characters after it, so "@X0E   0" becomes "   0". Words such as
// @CLS@ and @SYSDATE@ stay, since no X follows their first @.
std::string without_codes(const std::string& text) { return std::regex_replace(text, std::regex("@X.."), ""); }

// Splits at CR LF and keeps empty lines: "A\r\n\r\n" gives "A" and "", with start moving from 0 to
// 3 to 5. An empty document gives no lines, so callers that index the result rely on the run
// having written one.
std::vector<std::string> lines_of(const std::string& document) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = document.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(document.substr(start, end - start));
    // After the last CR LF, start equals the size only if nothing follows; an unfinished line is
    // reported and is not in the result. EXPECT is needed because a fatal ASSERT cannot be used in
    // a function that returns a value.
    EXPECT_EQ(start, document.size()) << "every line ends in CR LF";
    return lines;
}

// The document of two conferences, colour codes taken out, as the BBS's callers read it.
constexpr const char* two_conferences_plain = R"(%C:\PCB\GEN\HEADER.MSG 
@CLS@
                           ┌───────────────────────┐
┌──────────────────────────┤    D E T A I L E D    ├──────────────────────────┐
│    Updated: 03/05/24     │  C O N F E R E N C E  │      Date: @SYSDATE@      │
│         at: 09:07:03     │        M E N U        │      Time: @SYSTIME@         │
├──────────────────────────┴───────────────────────┴──────────────────────────┤
│                                 SAMPLE BBS                                  │
└─────────────────────────────────────────────────────────────────────────────┘
┌─────┬─────────────┬─────────────────────────────┬─────────┬─────┬─────┬─────┐
│Conf#│Name         │Description                  │NetId    │Blts │Dirs │Doors│
├─────┼─────────────┼─────────────────────────────┼─────────┼─────┼─────┼─────┤
│   0 │MAIN         │Main board                   │         │  12 │   3 │   4 │
│   1 │SUPPORT      │                             │NET1     │     │   1 │     │
└─────┴─────────────┴─────────────────────────────┴─────────┴─────┴─────┴─────┘
@MORE@@CLS@
@MORE@@CLS@
                   ┌───────────────────────┬─────────────┐
                   │  Total File Areas:    │           4 │
                   │                       ├─────────────┤
                   │       Total Doors:    │           4 │
                   │                       ├─────────────┤
                   │   Total Bulletins:    │          12 │
                   │                       ├─────────────┤
                   │ Total Conferences:    │           1 │
                   └───────────────────────┴─────────────┘

%C:\PCB\GEN\FOOTER.MSG
)";

// The same document with every colour code in its place.
constexpr const char* two_conferences_coded = R"(%C:\PCB\GEN\HEADER.MSG 
@CLS@
                           @X1B┌───────────────────────┐@X07
@X1B┌──────────────────────────┤@X1C    D E T A I L E D    @X1B├──────────────────────────┐@X07
@X1B│@X1D    Updated: 03/05/24     @X1B│@X1C  C O N F E R E N C E  @X1B│@X1A      Date: @SYSDATE@      @X1B│@X07
@X1B│@X1D         at: 09:07:03     @X1B│@X1C        M E N U        @X1B│@X1A      Time: @SYSTIME@         @X1B│@X07
@X1B├──────────────────────────┴───────────────────────┴──────────────────────────┤@X07
@X1B│@X1E                                 SAMPLE BBS                                  @X1B│@X07
@X1B└─────────────────────────────────────────────────────────────────────────────┘@X07
@X09┌─────┬─────────────┬─────────────────────────────┬─────────┬─────┬─────┬─────┐@X07
@X09│@X0AConf#@X09│@X0BName         @X09│@X0CDescription                  @X09│@X02NetId    @X09│@X0DBlts @X09│@X0EDirs @X09│@X0FDoors@X09│@X07
@X09├─────┼─────────────┼─────────────────────────────┼─────────┼─────┼─────┼─────┤@X07
@X09│@X0E   0 @X09│@X0BMAIN         @X09│@X07Main board                   @X09│@X07         @X09│@X0A  12 @X09│@X0A   3 @X09│@X0A   4 @X09│
@X09│@X07   1 @X09│@X07SUPPORT      @X09│@X07                             @X09│@X07NET1     @X09│@X07     @X09│@X07   1 @X09│@X07     @X09│
@X09└─────┴─────────────┴─────────────────────────────┴─────────┴─────┴─────┴─────┘@X07
@MORE@@CLS@
@MORE@@CLS@
                   @X1F┌───────────────────────┬─────────────┐@X07
                   @X1F│@X47  Total File Areas:    @X1F│@X4D           4 @X1F│@X07
                   @X1F│@X47                       @X1F├─────────────┤@X07
                   @X1F│@X47       Total Doors:    @X1F│@X4C           4 @X1F│@X07
                   @X1F│@X47                       @X1F├─────────────┤@X07
                   @X1F│@X47   Total Bulletins:    @X1F│@X4E          12 @X1F│@X07
                   @X1F│@X47                       @X1F├─────────────┤@X07
                   @X1F│@X47 Total Conferences:    @X1F│@X4B           1 @X1F│@X07
                   @X1F└───────────────────────┴─────────────┘@X07

%C:\PCB\GEN\FOOTER.MSG
)";

// Expects line ends of LF alone, as the raw strings above have them; a CR LF passed in would come
// out as CR CR LF.
std::string with_crlf(std::string text) {
    return std::regex_replace(text, std::regex("\n"), "\r\n");
}

TEST_F(GeneratorTest, TwoConferenceDocumentByteForByte) {
    write_config(sample_config());
    // The second record has 0 bulletins and 0 doors, whose cells come out blank. The totals add
    // both records: file areas 3 + 1 = 4, doors 4 + 0 = 4, bulletins 12 + 0 = 12.
    write_records({main_board(), make_record(1, "SUPPORT", "", "NET1", 0, 1, 0)});
    const MenuRun result = run();
    ASSERT_EQ(result.status, 0) << result.out;
    EXPECT_EQ(result.document, with_crlf(two_conferences_coded));
    EXPECT_EQ(without_codes(result.document), with_crlf(two_conferences_plain));
    // The checks above look at the file after its conversion to UTF-8, where a difference is easy
    // to read; this one compares the CP437 bytes as they lie on the disk.
    EXPECT_EQ(read_bytes(dir / "GEN/CNFN"), pc::utf8_to_cp437(with_crlf(two_conferences_coded)));
    EXPECT_EQ(result.out, "Checking data files...\n");
    EXPECT_TRUE(result.tones.empty());
}

// The setup's preview writes along the same road into memory: the same
// document, past the first block of 64 KiB, and not a cell of the screen drawn.
TEST_F(GeneratorTest, MenuInMemoryIsTheRunsDocumentWithoutItsScreen) {
    const ConfigFile config = sample_config();
    std::vector<ConfigData> records;
    // A coded row is 79 characters and 15 codes of four, 139 bytes, and one more for LF. 700 of
    // them make 98,000 bytes, well past 65,536.
    for (int n = 0; n < 700; ++n) records.push_back(make_record(n, "CONF", "Some words", "NET", static_cast<std::int16_t>(n % 5), 1000, 0));
    write_config(config);
    write_records(records);
    const MenuRun written = run();

    // A new start clears the screen the run has drawn on, without which the last check could not
    // tell who drew. The clock must repeat run()'s default, because date and time stand in the
    // title box.
    pc::start_test().clock = pc::DateTime{2024, 3, 5, 9, 7, 3};
    std::size_t next = 0;
    // Stands in for reading the data file. next is captured by reference to keep the place between
    // calls; a result with nothing read ends the rows, and one of the record's full size hands
    // over a row.
    const std::string text = gen::menu_text(config, [&records, &next](ConfigData& into) {
        if (next == records.size()) return pc::ReadResult{};
        into = records[next++];
        return pc::ReadResult{sizeof into, 0};
    });
    // Guards the test itself: with a shorter text the comparison would still pass but say nothing
    // about going past the first block.
    ASSERT_GT(text.size(), std::size_t{1} << 16);
    // The text in memory ends its lines in LF alone while the file has CR LF, so the line ends are
    // brought into step first.
    EXPECT_EQ(pc::cp437_to_utf8(with_crlf(text), false), written.document);
    EXPECT_EQ(pc::pc_screen().cells, pc::Screen{}.cells);
}

TEST_F(GeneratorTest, OneRowWithItsColours) {
    write_config(sample_config());
    write_records({main_board()});
    const auto lines = lines_of(run().document);
    // With a top file set, the first record stands at index 12: two opening lines, seven of the
    // title box and three of the data box's head come before it. The check keeps the index below
    // in range.
    ASSERT_GT(lines.size(), 12u);
    EXPECT_EQ(lines[12],
              "@X09│@X0E   0 @X09│@X0BMAIN         @X09│@X07Main board                   @X09│@X07         "
              "@X09│@X0A  12 @X09│@X0A   3 @X09│@X0A   4 @X09│");
}

// The body between the head of the data box and the fixed "@MORE@@CLS@":
// R a row, S a separator, E the closing line of the data box.
std::string body_shape(const std::string& document) {
    // The line under the column heads is the first to hold a "┼", so the rows begin right after
    // it. Without such a line the index runs past the end and the shape is empty.
    const auto lines = lines_of(document);
    std::size_t i = 0;
    while (i < lines.size() && lines[i].find("┼") == std::string::npos) ++i;
    std::string shape;
    // Only "--PAGE--" counts as S, so a test that wants to see separators must set PageSep to it;
    // the sample's own separator equals the fixed line and would end the shape early. Any other
    // line counts as R, so a stray empty line shows up as one row too many.
    for (++i; i < lines.size() && lines[i] != "@MORE@@CLS@"; ++i)
        shape += lines[i] == "--PAGE--" ? 'S' : lines[i].find("└") != std::string::npos ? 'E' : 'R';
    return shape;
}

// The first page has room for 10 rows and later ones for 21, so separators follow rows 10 and 10 +
// 21 = 31. The cases stand on both sides of these limits, and also fix when the closing line gets
// a separator after it: with 0, 11 and 32 records, not with 9, 10 or 31.
TEST_F(GeneratorTest, PageSeparatorsFollowTheTenthRowAndEveryTwentyFirst) {
    const struct {
        int records;
        std::string shape;
    } cases[] = {
        {0, "ES"},
        {9, std::string(9, 'R') + "E"},
        {10, std::string(10, 'R') + "SE"},
        {11, std::string(10, 'R') + "SRES"},
        {31, std::string(10, 'R') + "S" + std::string(21, 'R') + "SE"},
        {32, std::string(10, 'R') + "S" + std::string(21, 'R') + "SRES"},
    };
    ConfigFile config = sample_config();
    set_text(config.PageSep, "--PAGE--");
    write_config(config);
    for (const auto& test : cases) {
        std::vector<ConfigData> records;
        for (int n = 0; n < test.records; ++n) records.push_back(make_record(n, "CONF"));
        // Replaces the data file of the pass before; the settings written ahead of the loop stay
        // as they are.
        write_records(records);
        EXPECT_EQ(body_shape(run().document), test.shape) << test.records << " records";
    }
}

TEST_F(GeneratorTest, EmptyTextsLeaveTheirLinesOut) {
    ConfigFile config = sample_config();
    set_text(config.PageSep, "");
    set_text(config.TopFile, "");
    set_text(config.BotFile, "");
    write_config(config);
    std::vector<ConfigData> records;
    // Eleven records go past the tenth row, where a separator is due, so the empty PageSep is
    // really put to use. A blank line in its place would read as a twelfth R.
    for (int n = 0; n < 11; ++n) records.push_back(make_record(n, "CONF"));
    write_records(records);
    const std::string document = run().document;
    EXPECT_TRUE(document.starts_with("@CLS@\r\n"));
    // The totals box closes with @X07 and the fixed empty line follows; a footer line, even one
    // without a name, would stand after them.
    EXPECT_TRUE(document.ends_with("@X07\r\n\r\n"));
    EXPECT_EQ(body_shape(document), std::string(11, 'R') + "E");
}

TEST_F(GeneratorTest, NoRecordsAtAll) {
    write_config(sample_config());
    write_records({});
    const auto lines = lines_of(without_codes(run().document));
    // 13 lines up to the closing line of the data box, two separators, nine lines of the totals
    // box, the empty line and the footer make 26. Index 12 right after 11 shows that no row was
    // written between the head and the closing line.
    ASSERT_EQ(lines.size(), 26u);
    EXPECT_TRUE(lines[11].starts_with("├"));
    EXPECT_TRUE(lines[12].starts_with("└"));
    EXPECT_EQ(lines[13], "@MORE@@CLS@");
    EXPECT_EQ(lines[14], "@MORE@@CLS@");
    // These are the four totals. A total of nothing prints as 0, unlike a count of 0 in a row,
    // which leaves its cell blank.
    for (int line : {16, 18, 20, 22}) EXPECT_NE(lines[static_cast<std::size_t>(line)].find("           0 │"), std::string::npos) << line;
}

// The left margin is (77 - length) / 2 rounded down, and the odd column goes to the right: for 4
// characters 73 / 2 gives 36, and 37 remain.
TEST_F(GeneratorTest, BbsNameIsCentredInSeventySevenColumns) {
    const struct {
        std::size_t length, left, right;
    } cases[] = {{0, 38, 39}, {4, 36, 37}, {10, 33, 34}, {11, 33, 33}, {39, 19, 19}};
    for (const auto& test : cases) {
        ConfigFile config = sample_config();
        const std::string name(test.length, 'N');
        set_text(config.BBSName, name);
        write_config(config);
        write_records({});
        const auto lines = lines_of(run().document);
        EXPECT_EQ(lines[7], "@X1B│@X1E" + std::string(test.left, ' ') + name + std::string(test.right, ' ') + "@X1B│@X07")
            << test.length;
    }
}

// A field without a proper code is treated in two ways. Lines drawn as plain box edges print it as
// it is, set to the right in four columns: nothing becomes four blanks and X09 becomes " X09". The
// column heads and the rows put @X07 in its place.
TEST_F(GeneratorTest, ColourFieldsThatHoldNoCode) {
    ConfigFile config = sample_config();
    std::memset(config.TitleBoxClr, 0, 5);
    // Copied as raw bytes to fill the whole five-byte field, which normally holds a four-character
    // code and its NUL.
    std::memcpy(config.DataBoxClr, "X09\0\0", 5);
    std::memcpy(config.BBSColor, "@X1E7", 5);  // no NUL: its first four characters
    write_config(config);
    ConfigData row = make_record(0, "MAIN", "", "", 1, 1, 1);
    std::memset(row.BltColor, 0, 5);
    std::memcpy(row.DirColor, "X07\0\0", 5);
    std::memcpy(row.NameColor, "@X1E7", 5);
    write_records({row});
    const auto lines = lines_of(run().document);
    EXPECT_EQ(lines[2], std::string(27, ' ') + "    ┌───────────────────────┐@X07");
    EXPECT_TRUE(lines[7].starts_with("    │@X1E "));
    // Seven bytes are the four columns of the code and the three bytes "┌" takes in UTF-8.
    EXPECT_EQ(lines[9].substr(0, 7), " X09┌");
    // The same DataBoxClr that printed as " X09" one line higher has become @X07 here.
    EXPECT_TRUE(lines[10].starts_with("@X07│@X0AConf#@X07│"));
    EXPECT_EQ(lines[12],
              "@X07│@X07   0 @X07│@X1EMAIN         @X07│@X07                             @X07│@X07         "
              "@X07│@X07   1 @X07│@X07   1 @X07│@X07   1 @X07│");
}

// Counts of 0 or below leave their cells blank, while the conference number is printed even when
// it is 0 or negative. 100000 and -10000 take six characters and push the row to 80 columns.
TEST_F(GeneratorTest, NumbersAndCountsInRows) {
    // A number cell gives up its blanks before it widens the row: numbers of
    // up to five characters, the sign counted, keep the row at 79 columns.
    const struct {
        std::int32_t number;
        std::int16_t blt, dir, dor;
        const char* row;
    } cases[] = {
        {0, 4000, 2989, 9150, "│   0 │N            │                             │         │4000 │2989 │9150 │"},
        {999, 999, 1000, 32767, "│ 999 │N            │                             │         │ 999 │1000 │32767│"},
        {1000, 0, -5, 1, "│1000 │N            │                             │         │     │     │   1 │"},
        {9999, -32768, 10000, 12, "│9999 │N            │                             │         │     │10000│  12 │"},
        {10000, 1, 1, 1, "│10000│N            │                             │         │   1 │   1 │   1 │"},
        {65534, 1, 1, 1, "│65534│N            │                             │         │   1 │   1 │   1 │"},
        {99999, 1, 1, 1, "│99999│N            │                             │         │   1 │   1 │   1 │"},
        {100000, 1, 1, 1, "│100000│N            │                             │         │   1 │   1 │   1 │"},
        {-100, 1, 1, 1, "│-100 │N            │                             │         │   1 │   1 │   1 │"},
        {-10000, 1, 1, 1, "│-10000│N            │                             │         │   1 │   1 │   1 │"},
        {40000, 1, 1, 1, "│40000│N            │                             │         │   1 │   1 │   1 │"},
    };
    ConfigFile config = sample_config();
    // There are eleven rows, so a separator after the tenth would move the last one down and break
    // the index 12 + i.
    set_text(config.PageSep, "");
    write_config(config);
    std::vector<ConfigData> records;
    for (const auto& test : cases) records.push_back(make_record(test.number, "N", "", "", test.blt, test.dir, test.dor));
    write_records(records);
    const MenuRun result = run();
    const auto lines = lines_of(without_codes(result.document));
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(lines.at(12 + i), cases[i].row) << cases[i].number;
    // The sums take every stored value, negative ones too, without wrapping.
    const std::size_t totals = 12 + std::size(cases) + 3;
    // After the rows come the closing line, the fixed separator and the top of the totals box,
    // hence the 3. File areas: 2989 + 1000 - 5 + 10000 + 7 = 13991. Doors come to 41937, more than
    // 16 bits with a sign can hold, and bulletins to 4000 + 999 - 32768 + 7 = -27762, although the
    // row with -32768 shows a blank cell.
    EXPECT_NE(lines.at(totals).find("       13991 │"), std::string::npos) << lines.at(totals);
    EXPECT_NE(lines.at(totals + 2).find("       41937 │"), std::string::npos) << lines.at(totals + 2);
    EXPECT_NE(lines.at(totals + 4).find("      -27762 │"), std::string::npos) << lines.at(totals + 4);
    std::array<char, 80> buffer;
    // The screen keeps the number of the last record read, so the case with 40000 has to stay
    // last. Held in 16 bits with a sign it would show as -25536.
    EXPECT_EQ(std::string(pc::row_text(pc::pc_screen(), 6, buffer).substr(42, 5)), "40000");
}

TEST_F(GeneratorTest, DateAndTimeOfTheRun) {
    write_config(sample_config());
    write_records({});
    const auto lines = lines_of(without_codes(run({2000, 1, 1, 23, 59, 8}).document));
    // 32 bytes cover the cell with both its borders: 26 characters and two "│" of three bytes
    // each. The year 2000 checks that its two digits come out as 00, and 23:59 that the clock runs
    // to 24 hours.
    EXPECT_EQ(lines[4].substr(0, 32), "│    Updated: 01/01/00     │");
    EXPECT_EQ(lines[5].substr(0, 32), "│         at: 23:59:08     │");
}

TEST_F(GeneratorTest, TrailingPartialRecordIsIgnored) {
    write_config(sample_config());
    // 50 bytes are too few for a record, so they must give no second R.
    write_records({main_board()}, std::string(50, 'x'));
    EXPECT_EQ(body_shape(run().document), "RE");
}

TEST_F(GeneratorTest, ProgressScreenAfterARun) {
    ConfigFile config = sample_config();
    // Written in small letters and without a drive, the path still has to reach the folder GEN,
    // and the screen has to show it just as it was typed.
    set_text(config.CNFNLoc, "gen\\cnfn");
    write_config(config);
    write_records({main_board(), make_record(1, "SUPPORT")});
    ASSERT_EQ(run().status, 0);
    const pc::Screen& screen = pc::pc_screen();
    std::array<char, 80> buffer;
    // Offsets into row_text count from 0 while cell_at counts columns from 1: offset 22 in row 4
    // is column 23, whose colour is checked below. The box's borders, 0xBA, stand in columns 21
    // and 60.
    EXPECT_EQ(std::string(pc::row_text(screen, 2, buffer).substr(20, 40)), "\xBA           VORNEX Creating:           \xBA");
    EXPECT_EQ(std::string(pc::row_text(screen, 4, buffer).substr(22, 8)), "gen\\cnfn");
    // The number is set to the right in five columns, and that of the last record read stays on
    // the screen after the run.
    EXPECT_EQ(std::string(pc::row_text(screen, 6, buffer).substr(22, 25)), "Reading Conference #    1");
    EXPECT_EQ(std::string(pc::row_text(screen, 24, buffer).substr(0, 9)), "All Done!");
    EXPECT_EQ(pc::cell_at(screen, 1, 24).attr, 0x0C);
    EXPECT_EQ(pc::cell_at(screen, 23, 4).attr, 0x1C);
    EXPECT_EQ(pc::cell_at(screen, 62, 3).ch, 0xDB);
    EXPECT_EQ(pc::cell_at(screen, 30, 8).ch, 0xDC);
    EXPECT_EQ(pc::cell_at(screen, 30, 6).attr, 0x1A);
    EXPECT_EQ(screen.cursor, pc::CursorShape::normal);
}

TEST_F(GeneratorTest, ReplacesAnExistingDisplayFileCompletely) {
    // Far longer than the menu that replaces it, so writing over the old file without cutting it
    // would leave a tail of z, a letter the new menu does not contain.
    write_bytes(dir / "GEN/CNFN", std::string(20000, 'z'));
    write_config(sample_config());
    write_records({});
    ASSERT_EQ(run().status, 0);
    EXPECT_EQ(read_bytes(dir / "GEN/CNFN").find('z'), std::string::npos);
}

TEST_F(GeneratorTest, FailuresAndTheirMessages) {
    const std::string dat_missing = "Checking data files...\nCan't open/find VORNEX.DAT            Aborting!\n";
    const std::string cfg_missing = "Checking data files...\nCan't open/find VORNEX.CFG            Aborting!\n";
    const std::string c = dir.string();
    // Neither file exists yet, and only VORNEX.DAT is named: it is checked before VORNEX.CFG, and
    // the first failure ends the run.
    MenuRun result = run();
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, dat_missing);
    EXPECT_EQ(result.tones, (std::vector<pc::Tone>{{1000, 1000}}));
    EXPECT_EQ(result.failures, std::vector<std::string>{"vornex: VORNEX.DAT (" + c + "/VORNEX.DAT): No such file or directory"});

    // An empty data file is enough to pass the first check, and it serves all the cases below as
    // well.
    write_records({});
    result = run();
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, cfg_missing);
    EXPECT_EQ(result.failures, std::vector<std::string>{"vornex: VORNEX.CFG (" + c + "/VORNEX.CFG): No such file or directory"});

    const struct {
        const char* path;
        std::size_t config_length;
        std::string message;
        // In the order they are reported, cause first. The case of drive Q: holds only where
        // VORNEX_DRIVE_Q is not set in the environment of the tests.
        std::vector<std::string> failures;
    } cases[] = {
        // the path lies beyond a short file, which is named as the cause
        {"C:\\GEN\\CNFN", 80, "\nError creating: \n",
         {"vornex: VORNEX.CFG holds 80 bytes, not 337: the settings from there on are cut or empty; vornex-setup writes it whole",
          "vornex: \"\": no file name"}},
        {"C:\\GEN", 337, "\nError creating: C:\\GEN\n", {"vornex: C:\\GEN (" + c + "/GEN): is a folder"}},
        {"Q:\\CNFN", 337, "\nError creating: Q:\\CNFN\n", {"vornex: Q:\\CNFN: drive Q: is not mapped (set VORNEX_DRIVE_Q)"}},
        {"C:\\NOPE\\CNFN", 337, "\nError creating: C:\\NOPE\\CNFN\n", {"vornex: C:\\NOPE\\CNFN: no folder NOPE in " + c}},
        // the DOS text keeps the path's bytes; the line for standard error sends no control sequence
        {"C:\\\x1b]0;PWN\a\x82\\CNFN", 337, "\nError creating: C:\\\x1b]0;PWN\a\x82\\CNFN\n",
         {"vornex: C:\\\\x1b]0;PWN\\x07\\x82\\CNFN: no folder \\x1b]0;PWN\\x07\\x82 in " + c}},
    };
    for (const auto& test : cases) {
        ConfigFile config = sample_config();
        set_text(config.CNFNLoc, test.path);
        write_config(config, test.config_length);
        result = run();
        EXPECT_EQ(result.status, 1) << test.path;
        EXPECT_EQ(result.out, "Checking data files...\n" + test.message);
        // One tone for each failed run, not a growing list, since run() starts the bench anew each
        // time.
        EXPECT_EQ(result.tones, (std::vector<pc::Tone>{{1000, 1000}}));
        EXPECT_EQ(result.failures, test.failures) << test.path;
    }
}

// A write that fails, as on a full disk (here a file size limit), ends the
// rows at once instead of formatting the rest of the conferences.
TEST_F(GeneratorTest, FailedWriteEndsTheRowsAtOnce) {
    write_config(sample_config());
    std::vector<ConfigData> records;
    for (std::int32_t n = 0; n < 30000; ++n) records.push_back(make_record(n, "CONF"));
    // Must come before the limit is set: 30,000 records are far more than 64 KiB and could not be
    // written under it.
    write_records(records);
    const MenuRun result = [this] {
        // Lives only inside the lambda, so the limit is lifted as soon as the run is over and does
        // not touch the checks or later tests.
        const FileSizeLimit full_disk(1 << 16);
        return run();
    }();

    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "Checking data files...\n\nError writing: C:\\GEN\\CNFN\n");
    ASSERT_EQ(result.failures.size(), 1u);
    EXPECT_EQ(result.failures[0], "vornex: C:\\GEN\\CNFN (" + dir.string() + "/GEN/CNFN): File too large");
    std::array<char, 80> buffer;
    const std::string shown(pc::row_text(pc::pc_screen(), 6, buffer).substr(42, 5));
    // Records are numbered from 0, so the number on the screen tells how far the reading got. 64
    // KiB hold fewer than 500 coded rows; 20,000 leaves ample room for rows formatted before the
    // failure is noticed, yet is well short of 30,000.
    EXPECT_LT(std::stoi(shown), 20000) << "the last conference read";
}

// Permission checks as for any user, also when the tests run as root: the
// override of file permissions is given up for as long as this lives.
class WithoutPermissionOverride {
public:
    WithoutPermissionOverride() {
        syscall(SYS_capget, &header_, saved_);
        __user_cap_data_struct less[2] = {saved_[0], saved_[1]};
        // Both capabilities have numbers below 32 and so lie in the first of the two structures.
        // Only the effective set loses them; they stay in the permitted set, without which the
        // destructor could not raise them again. For a user who never had them nothing changes.
        less[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        syscall(SYS_capset, &header_, less);
    }
    ~WithoutPermissionOverride() { syscall(SYS_capset, &header_, saved_); }
    // A copy would put the saved set back when it dies, while the original is still meant to hold
    // it down.
    WithoutPermissionOverride(const WithoutPermissionOverride&) = delete;
    WithoutPermissionOverride& operator=(const WithoutPermissionOverride&) = delete;

private:
    // Version 3 of the interface passes 64 capability bits as two structures of 32, hence the
    // arrays of two; process id 0 means the calling thread.
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
};

// The new menu is written beside the old one, so a folder that cannot be
// written to fails even where the old menu itself could be.
TEST_F(GeneratorTest, AFolderThatCannotBeWrittenToIsNamed) {
    write_config(sample_config());
    write_records({main_board()});
    write_bytes(dir / "GEN/CNFN", "the previous menu\r\n");
    // Replaces the folder's permissions: without the write bit no new file can be made in it,
    // though the old menu can still be found and read.
    fs::permissions(dir / "GEN", fs::perms::owner_read | fs::perms::owner_exec);
    MenuRun result;
    {
        // The inner block ends the override's absence right after the run, before the folder is
        // opened up again.
        const WithoutPermissionOverride as_any_user;
        result = run();
    }
    // Put back before the checks, so that the folder's contents can be removed again whatever the
    // checks find.
    fs::permissions(dir / "GEN", fs::perms::owner_all);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "Checking data files...\n\nError creating: C:\\GEN\\CNFN\n");
    const std::string gen = dir.string() + "/GEN";
    EXPECT_EQ(result.failures, std::vector<std::string>{"vornex: C:\\GEN\\CNFN (" + gen + "/CNFN): the folder " + gen +
                                                        " could not be written to: Permission denied"});
    // A run that fails this early must leave the old menu as it was, byte for byte.
    EXPECT_EQ(read_bytes(dir / "GEN/CNFN"), "the previous menu\r\n");
}

// The empty file passes the check for its presence and its settings read as empty. The run still
// ends with status 1, but over the empty menu path; the short file is named first, as the cause.
TEST_F(GeneratorTest, EmptySettingsFileIsNoError) {
    write_bytes(dir / "VORNEX.CFG", "");
    write_records({});
    const MenuRun result = run();
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "Checking data files...\n\nError creating: \n");
    EXPECT_EQ(result.failures.front(),
              "vornex: VORNEX.CFG holds 0 bytes, not 337: the settings from there on are cut or empty; vornex-setup writes it whole");
}

}  // namespace
}  // namespace vx::test
