/*
 * Runs the gleantor scan against a scratch folder and compares what it leaves: VORNEX.DAT, the
 * screen, the tones and the error lines. cnames_file builds the conference definitions byte by
 * byte, bbs puts them where the settings point, and scan starts a fresh bench, runs the program
 * and copies the outcome into a ScanRun. The DOS folder C:\PCB is the host folder PCB inside dir,
 * so definitions name lists by DOS path while the tests write them by host path. VORNEX.DAT stays
 * between scans of one test, so a case that needs new records must remove it first.
 */
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

#include "cnames.h"
#include "console.h"
#include "scanner.h"
#include "data_lock.h"
#include "session.h"
#include "stalled_reader.h"
#include "test_bench.h"
#include "devices.h"
#include "test_support.h"

namespace vx::test {
namespace {

struct Conf {
    std::string name, blt, dir, door;
};

// Builds a 16-bit little-endian record length, then one image per conference, cut or padded to
// that length, so record n starts at 2 + n * rec_length: 1202 for n = 2 at 600. rec_length must
// not be negative, because it is used as a size here.
std::string cnames_file(const std::vector<Conf>& confs, std::int16_t rec_length = 548) {
    std::string bytes(2, '\0');
    Int16LE length;
    set(length, rec_length);
    std::memcpy(bytes.data(), &length, 2);
    for (const Conf& conf : confs) {
        scan::CNamesAtRecord record{};
        set_text(record.ConfName, conf.name);
        set_text(record.BltNameLoc, conf.blt);
        set_text(record.DirNameLoc, conf.dir);
        set_text(record.DrsFile, conf.door);
        std::string image = bytes_of(record);
        // Padding is 0xEE and not zero, so a scan that stepped by the wrong length would meet junk
        // instead of empty fields.
        image.resize(static_cast<std::size_t>(rec_length), '\xEE');
        bytes += image;
    }
    return bytes;
}

// Changes the two length bytes alone and leaves the records as built. Given to cnames_file
// directly, 0 would cut each record to nothing and -548 would become a huge size for resize.
std::string with_length(std::string cnames, std::int16_t rec_length) {
    Int16LE length;
    set(length, rec_length);
    std::memcpy(cnames.data(), &length, 2);
    return cnames;
}

// Rows count from 1 but the text is indexed from 0, so column c is character c - 1: substr(43, 3)
// is columns 44 to 46.
std::string screen_row(int row) {
    std::array<char, 80> buffer;
    return std::string(pc::row_text(pc::pc_screen(), row, buffer));
}

// What one scan left. records holds whole 99-byte records only, so a partial one at the end of
// VORNEX.DAT shows just in dat_size. After a scan in a child process, only status and failures are
// filled.
struct ScanRun {
    int status;
    std::string out;
    std::vector<pc::Tone> tones;
    std::vector<ConfigData> records;
    std::size_t dat_size;
    std::vector<std::string> failures;  // the lines for standard error
};

class ScannerTest : public ScratchDir {
protected:
    // Writes 242 bytes of the 337-byte settings, which is as much as the scan needs to run without
    // a note. CnamesAtLoc and the path in bbs must name the same file.
    void SetUp() override {
        ScratchDir::SetUp();
        ConfigFile config{};
        set_text(config.CnamesAtLoc, "C:\\PCB\\CNAMES.@@@");
        write_bytes(dir / "VORNEX.CFG", bytes_of(config).substr(0, 242));
    }
    void bbs(const std::vector<Conf>& confs, std::int16_t rec_length = 548) {
        write_bytes(dir / "PCB/CNAMES.@@@", cnames_file(confs, rec_length));
    }
    ScanRun scan() {
        auto& bench = pc::start_test("gleantor");
        const int status = scan::gleantor_main();
        // A missing file or a folder at this path reads as empty, so a dat_size of 0 does not
        // prove that the file exists.
        const std::string dat = fs::is_regular_file(dir / "VORNEX.DAT") ? read_bytes(dir / "VORNEX.DAT") : "";
        std::vector<ConfigData> records;
        for (std::size_t at = 0; at + 99 <= dat.size(); at += 99) records.push_back(record_from<ConfigData>(dat, at));
        return {status, bench.stdout_text, bench.tones, records, dat.size(), bench.failures};
    }
    // A scan where file permissions hold: as root, in a child that gave root up.
    ScanRun scan_unprivileged() {
        // Root passes permission checks, so a file without permissions would still open. Another
        // user can scan right here and gets the full result.
        if (geteuid() != 0) return scan();
        fs::permissions(dir, fs::perms::all);
        int report[2];
        if (pipe(report) != 0) return {};
        const pid_t child = fork();
        if (child == 0) {
            close(report[0]);
            // The group goes first, because a process that is no longer root may not change it. If
            // either call fails, nothing is sent and the parent's status stays -1.
            if (setgid(65534) != 0 || setuid(65534) != 0) _exit(1);
            const ScanRun result = scan();
            // The child's bench is in its own memory, out of the parent's reach, so the result
            // travels as text: the status, then one failure per line. A failure must therefore
            // hold no line feed.
            std::string text = std::to_string(result.status) + "\n";
            for (const auto& line : result.failures) text += line + "\n";
            // _exit ends the child here; a plain return would let it carry on with the remaining
            // tests as a second test run.
            _exit(write(report[1], text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 0 : 1);
        }
        // While the parent held this end open, its read loop would not see the end of the data
        // after the child exits.
        close(report[1]);
        std::string text;
        char piece[4096];
        for (ssize_t got; (got = read(report[0], piece, sizeof piece)) > 0;) text.append(piece, static_cast<std::size_t>(got));
        close(report[0]);
        // Waits only once the pipe is drained: a child blocked on a full pipe would never exit,
        // and both would hang.
        waitpid(child, nullptr, 0);
        ScanRun result{-1, {}, {}, {}, 0, {}};
        std::istringstream lines(text);
        std::string line;
        if (std::getline(lines, line)) result.status = std::stoi(line);
        while (std::getline(lines, line)) result.failures.push_back(line);
        return result;
    }
};

std::vector<std::string> names_of(const std::vector<ConfigData>& records) {
    std::vector<std::string> names;
    for (const auto& r : records) names.emplace_back(text_of(r.ConfName));
    return names;
}

// A reader that stalls keeps the scan out as a holder of the files does: the
// scan ends busy, touching nothing, and lets the writer's lock go for the next.
TEST_F(ScannerTest, StalledReaderMakesTheScanBusy) {
    bbs({{"MAIN", "", "", ""}});
    write_bytes(dir / "VORNEX.DAT", "kept");
    pc::forget_lock_file();
    StalledReader reader;
    ASSERT_TRUE(reader.held);
    auto& bench = pc::start_test("gleantor");
    EXPECT_EQ(scan::locked_run(0), scan::busy_status);
    ASSERT_EQ(bench.failures.size(), 1u);
    EXPECT_EQ(bench.failures[0],
              "gleantor: VORNEX.DAT and VORNEX.CFG are being read by vornex, process " + std::to_string(reader.pid) +
                  "; a reader's lock of VORNEX.LCK kept the scan out all that time, and any user who may read that "
                  "file can hold one, so it may be another user's program");
    EXPECT_EQ(read_bytes(dir / "VORNEX.DAT"), "kept");
    EXPECT_FALSE(pc::writer_lock_held());
    reader.end();
    // With the reader gone the same call gets in. The four bytes "kept" are less than a record, so
    // record 0 takes their place and the file ends at exactly 99 bytes.
    pc::start_test("gleantor");
    EXPECT_EQ(scan::locked_run(0), 0);
    EXPECT_EQ(read_bytes(dir / "VORNEX.DAT").size(), 99u);
    pc::forget_lock_file();
}

// The length sets the step between records, but each record still needs 548 bytes to count. At 500
// the file has 1502 bytes: record 1 spans 502 to 1050 and is read, while record 2 would span 1002
// to 1550.
TEST_F(ScannerTest, RecordLengthDecidesWhereRecordsLie) {
    const std::vector<Conf> three = {{"MAIN", "", "", ""}, {"SUPPORT", "", "", ""}, {"GAMES", "", "", ""}};
    const struct {
        std::int16_t rec_length;
        std::vector<std::string> names;
    } cases[] = {
        {548, {"MAIN", "SUPPORT", "GAMES"}},
        {600, {"MAIN", "SUPPORT", "GAMES"}},
        {500, {"MAIN", "SUPPORT"}},  // the third record's 548 bytes run past the end
    };
    for (const auto& test : cases) {
        // Stored records past the last conference stay, so without this the 500 case would still
        // show GAMES from the case before.
        fs::remove(dir / "VORNEX.DAT");
        bbs(three, test.rec_length);
        const ScanRun result = scan();
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(names_of(result.records), test.names) << test.rec_length;
    }
}

// With a step of 300 each 548-byte record overlaps the next. ONE's own path, NOT, would lie at
// offset 358 and is cut off, so the B1 written there, among TWO's bytes, becomes its bulletin
// list. END starts at 602 and would need 1150 bytes of a 902-byte file, so it is not read.
TEST_F(ScannerTest, ShortRecordsTakeTheirLaterFieldsFromTheNextRecord) {
    write_bytes(dir / "PCB/B1", std::string(60, 'b'));
    write_bytes(dir / "PCB/B2", std::string(90, 'b'));
    std::string cnames = cnames_file({{"ONE", "C:\\PCB\\NOT", "", ""}, {"TWO", "", "", ""}, {"END", "", "", ""}}, 300);
    // BltNameLoc lies at offset 358, inside the record after each conference.
    cnames.replace(2 + 358, 10, std::string("C:\\PCB\\B1\0", 10));
    cnames.replace(302 + 358, 10, std::string("C:\\PCB\\B2\0", 10));
    write_bytes(dir / "PCB/CNAMES.@@@", cnames);
    const ScanRun result = scan();
    ASSERT_EQ(result.records.size(), 2u);
    EXPECT_EQ(get(result.records[0].TotBlt), 2);
    EXPECT_EQ(get(result.records[1].TotBlt), 3);
}

// No VORNEX.DAT exists, so both records are built new, and the first must match make_record byte
// for byte; its 95 bytes of bulletins give 95 / 30 = 3. The second name fills all 14 bytes of its
// field, and N must give way to the end of the text.
TEST_F(ScannerTest, FreshScanWritesNewRecords) {
    write_bytes(dir / "PCB/BLT.LST", std::string(95, 'x'));
    std::string cnames = cnames_file({{"MAIN", "C:\\PCB\\BLT.LST", "", ""}, {"", "", "", ""}});
    cnames.replace(2 + 548, 14, "ABCDEFGHIJKLMN");  // all 14 bytes, no NUL
    write_bytes(dir / "PCB/CNAMES.@@@", cnames);
    const ScanRun result = scan();
    ASSERT_EQ(result.records.size(), 2u);
    EXPECT_EQ(result.dat_size, 198u);
    ConfigData expected = make_record(0, "MAIN", "", "", 3, 0, 0);
    EXPECT_EQ(bytes_of(result.records[0]), bytes_of(expected));
    EXPECT_EQ(text_of(result.records[1].ConfName), "ABCDEFGHIJKLM");  // a name without NUL: 13 characters
    EXPECT_EQ(screen_row(5).substr(14, 14), "ABCDEFGHIJKLM ");
    EXPECT_EQ(get(result.records[1].ConfNum), 1);
}

// A rescan renews a stored record's name and counts but keeps its description, net and colour.
// Stored counts start at 99 and no conference has a list, so a 0 shows that the count was made
// anew.
TEST_F(ScannerTest, StoredRecordsKeepWhatTheSysopEntered) {
    auto stored = [](int count) {
        std::string bytes;
        for (int n = 0; n < count; ++n) {
            ConfigData data = make_record(n, "OLD", "desc", "NET", 99, 99, 99);
            set_code(data.NameColor, "@X1E");
            bytes += bytes_of(data);
        }
        return bytes;
    };
    std::vector<Conf> confs;
    for (int n = 0; n < 12; ++n) confs.push_back({"NEW" + std::to_string(n), "", "", ""});

    // In the third case 40 bytes of a broken record follow the ten whole ones. Conference 10 must
    // replace them with a new record, without the stored texts and with colour @X07.
    const struct {
        int stored, conferences;
        std::string tail;
    } cases[] = {{10, 12, ""}, {12, 10, ""}, {10, 12, std::string(40, 'p')}, {0, 12, ""}};
    for (const auto& test : cases) {
        write_bytes(dir / "VORNEX.DAT", stored(test.stored) + test.tail);
        bbs(std::vector<Conf>(confs.begin(), confs.begin() + test.conferences));
        const ScanRun result = scan();
        ASSERT_EQ(result.status, 0);
        ASSERT_EQ(result.records.size(), static_cast<std::size_t>(std::max(test.stored, test.conferences)));
        for (int n = 0; n < static_cast<int>(result.records.size()); ++n) {
            const ConfigData& r = result.records[static_cast<std::size_t>(n)];
            if (n >= test.conferences) {
                EXPECT_EQ(text_of(r.ConfName), "OLD") << "a record past the last conference stays";
                continue;
            }
            EXPECT_EQ(text_of(r.ConfName), "NEW" + std::to_string(n));
            EXPECT_EQ(get(r.TotBlt), 0);
            const bool kept = n < test.stored;
            EXPECT_EQ(text_of(r.Descript), kept ? "desc" : "") << n;
            EXPECT_EQ(text_of(r.NetId), kept ? "NET" : "") << n;
            EXPECT_EQ(std::string(r.NameColor, 5), std::string(kept ? "@X1E" : "@X07", 5)) << n;
        }
    }
}

// Within one kind of list, only the first conference to name a path gets its count. Bulletins
// total 2 + 2 = 4, because B's lower-case spelling counts the same 60 bytes again; directories
// total 3, because C repeats A's path. An empty path is tried once for doors and once for
// bulletins, so kinds are compared apart.
TEST_F(ScannerTest, SharedAndMissingListsCountOnce) {
    write_bytes(dir / "PCB/BLT.LST", std::string(60, 'x'));
    write_bytes(dir / "PCB/DIR.LST", std::string(96 * 3, 'd'));
    bbs({
        {"A", "C:\\PCB\\BLT.LST", "C:\\PCB\\DIR.LST", "C:\\PCB\\GONE.LST"},
        {"B", "c:\\pcb\\blt.lst", "C:\\PCB\\MISSING", ""},  // another spelling is another list
        {"C", "", "C:\\PCB\\DIR.LST", ""},
        {"D", "C:\\PCB\\BLT.LST", "C:\\PCB\\MISSING", "C:\\PCB\\GONE.LST"},
    });
    const ScanRun result = scan();
    ASSERT_EQ(result.records.size(), 4u);
    const std::vector<std::array<int, 3>> counts = {{2, 3, 0}, {2, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    for (std::size_t n = 0; n < 4; ++n) {
        const auto& r = result.records[n];
        EXPECT_EQ((std::array<int, 3>{get(r.TotBlt), get(r.TotDir), get(r.TotDor)}), counts[n]) << n;
    }
    // GONE.LST, MISSING, the empty door path of B and the empty bulletin path of C.
    EXPECT_EQ(result.tones, std::vector<pc::Tone>(4, pc::Tone{1000, 250}));
    // The last path to fail was C's empty one, so the 65 blanks show that the longer paths shown
    // earlier were cleared.
    EXPECT_EQ(screen_row(15), "Error opening: " + std::string(65, ' '));
    EXPECT_EQ(pc::cell_at(pc::pc_screen(), 1, 15).attr, 0x0C);
    EXPECT_EQ(screen_row(7).substr(41, 29), "\xB3   4       \xB3   3       \xB3   0");
}

// Bulletins count in units of 30 bytes and directories in units of 96, rounded down, and every
// count stops at 32767. Directories and doors are read as text: a CR is dropped and Ctrl-Z ends
// the list, so 192 bytes with one CR are 191 and count 1.
TEST_F(ScannerTest, ListUnitsAndTextMode) {
    // A door piece ends at a line feed or when it has 78 characters; a last piece with neither is
    // not counted. So 77 characters and a line feed give 1, but 78 and a line feed give 2. The
    // literal is split after \x1a because a following c would be taken into the escape.
    const struct {
        const char* kind;
        std::string bytes;
        int count;
    } cases[] = {
        {"blt", "", 0}, {"blt", std::string(95, 'x'), 3}, {"blt", std::string(30 * 40000, 'x'), 32767},
        {"blt", "\r\x1a" + std::string(58, 'x'), 2},  // byte for byte: CR and Ctrl-Z are data
        {"dir", std::string(96 * 32768, 'd'), 32767}, {"door", std::string(32768, '\n'), 32767},
        {"dir", "", 0}, {"dir", std::string(96, 'd'), 1}, {"dir", std::string(191, 'd'), 1},
        {"dir", std::string(192, 'd'), 2}, {"dir", std::string(100, 'd') + "\r" + std::string(91, 'd'), 1},
        {"dir", std::string(96, 'd') + "\x1a" + std::string(95, 'd'), 1},
        {"dir", std::string(100, 'd') + "\x1a" + std::string(187, 'd'), 1},
        {"door", "", 0}, {"door", "a\nb\n", 2}, {"door", "a\nb", 1}, {"door", "\n\n\n", 3},
        {"door", std::string(100, 'x') + "\n", 2}, {"door", std::string(78, 'x'), 1},
        {"door", std::string(78, 'x') + "\n", 2}, {"door", std::string(77, 'x') + "\r\n", 1},
        {"door", "a\r\nb\r\n\x1a" "c\nd\n", 2}, {"door", std::string(156, 'x') + "\n" + std::string(77, 'y'), 3},
    };
    for (const auto& test : cases) {
        fs::remove(dir / "VORNEX.DAT");
        write_bytes(dir / "PCB/LIST", test.bytes);
        const std::string kind = test.kind;
        bbs({{"X", kind == "blt" ? "C:\\PCB\\LIST" : "", kind == "dir" ? "C:\\PCB\\LIST" : "",
              kind == "door" ? "C:\\PCB\\LIST" : ""}});
        const ScanRun result = scan();
        ASSERT_EQ(result.records.size(), 1u);
        const auto& r = result.records[0];
        const int got = kind == "blt" ? get(r.TotBlt) : kind == "dir" ? get(r.TotDir) : get(r.TotDor);
        EXPECT_EQ(got, test.count) << kind << " of " << test.bytes.size() << " bytes";
    }
}

TEST_F(ScannerTest, FolderNamedAsAListCannotBeOpened) {
    fs::create_directories(dir / "PCB/LISTS");
    bbs({{"X", "C:\\PCB\\LISTS", "C:\\PCB\\LISTS", "C:\\PCB\\LISTS"}});
    const ScanRun result = scan();
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.tones, std::vector<pc::Tone>(3, pc::Tone{1000, 250}));
    EXPECT_EQ(screen_row(15).substr(0, 27), "Error opening: C:\\PCB\\LISTS");
}

// The state must carry an unfinished piece over to the next call, whatever the block size. The x
// line gives 78, 78 and 44 with its line feed, the y line gives one piece, and 80 z give one full
// piece with two characters left uncounted: 5.
TEST(DoorPieces, CountAcrossBlocks) {
    scan::DoorPieces whole, split;
    const std::string text = std::string(200, 'x') + "\n" + std::string(10, 'y') + "\n" + std::string(80, 'z');
    scan::count_door_pieces(whole, text);
    for (char c : text) scan::count_door_pieces(split, std::string_view(&c, 1));
    EXPECT_EQ(whole.count, 2 + 1 + 1 + 1);
    EXPECT_EQ(split.count, whole.count);
}

// The conferences take turns in row 5, so the finished screen shows the last one, with 150 / 30 =
// 5 bulletins. Row 7 holds the total, 2 + 0 + 5 = 7.
TEST_F(ScannerTest, ProgressTableShowsEveryConferenceAndTheTotals) {
    write_bytes(dir / "PCB/B0", std::string(60, 'x'));
    write_bytes(dir / "PCB/B2", std::string(150, 'x'));
    write_bytes(dir / "PCB/EMPTY", "");
    bbs({{"MAIN", "C:\\PCB\\B0", "", ""}, {"SUPPORT", "C:\\PCB\\EMPTY", "", ""}, {"GAMES", "C:\\PCB\\B2", "", ""}});
    const ScanRun result = scan();
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(screen_row(2).substr(17, 17), "C:\\PCB\\CNAMES.@@@");
    EXPECT_EQ(screen_row(5).substr(0, 30), "\xB3   2       \xB3 GAMES           ");
    EXPECT_EQ(screen_row(5).substr(43, 3), "  5");
    EXPECT_EQ(screen_row(7).substr(43, 3), "  7");
    EXPECT_EQ(screen_row(4).substr(2, 5), "Conf#");
    EXPECT_EQ(pc::cell_at(pc::pc_screen(), 44, 5).attr, 0x1B);
    EXPECT_EQ(pc::cell_at(pc::pc_screen(), 80, 5).ch, 0xDB);
    EXPECT_EQ(pc::pc_screen().row, 23);
    EXPECT_EQ(pc::pc_screen().cursor, pc::CursorShape::normal);
}

// The bytes 0x24 0x02 are a length of 548 with no record behind it; the other two files are too
// short to hold a length. All three mean no conferences and end with 0, whereas a stored length of
// 0 is an error.
TEST_F(ScannerTest, EmptyDefinitionsScanNothing) {
    for (const std::string& cnames : {std::string(), std::string("\x24\x02", 2), std::string("\x24")}) {
        fs::remove(dir / "VORNEX.DAT");
        write_bytes(dir / "PCB/CNAMES.@@@", cnames);
        const ScanRun result = scan();
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.dat_size, 0u);
        EXPECT_TRUE(fs::exists(dir / "VORNEX.DAT"));
    }
}

// Each case must end with status 1, a single tone of 500 where an unopened list gets 250, one
// error line, and VORNEX.DAT unchanged byte for byte.
TEST_F(ScannerTest, FailuresLeaveTheStoredRecords) {
    const std::string stored = bytes_of(make_record(0, "KEEP", "desc"));
    const std::string cnames = "gleantor: C:\\PCB\\CNAMES.@@@ (" + dir.string() + "/PCB/CNAMES.@@@): ";
    const struct {
        std::string cnames;
        bool config;
        std::string message, failure;
    } cases[] = {
        {with_length(cnames_file({{"A", "", "", ""}}), 0), true, "\nError reading: C:\\PCB\\CNAMES.@@@\n",
         cnames + "its record length (its first two bytes) is 0"},
        {with_length(cnames_file({{"A", "", "", ""}}), -548), true, "\nError reading: C:\\PCB\\CNAMES.@@@\n",
         cnames + "its record length (its first two bytes) is -548"},
        {"", true, "\nError reading: C:\\PCB\\CNAMES.@@@\n", cnames + "No such file or directory"},  // no file at all
        {cnames_file({{"A", "", "", ""}}), false, "\nError reading: VORNEX.DAT or VORNEX.CFG\n",
         "gleantor: VORNEX.CFG (" + dir.string() + "/VORNEX.CFG): No such file or directory"},
    };
    for (const auto& test : cases) {
        write_bytes(dir / "VORNEX.DAT", stored);
        fs::remove(dir / "PCB/CNAMES.@@@");
        // An empty string means that the file stays missing; written as an empty file it would
        // scan with status 0.
        if (!test.cnames.empty()) write_bytes(dir / "PCB/CNAMES.@@@", test.cnames);
        if (!test.config) fs::rename(dir / "VORNEX.CFG", dir / "SAVED.CFG");
        const ScanRun result = scan();
        if (!test.config) fs::rename(dir / "SAVED.CFG", dir / "VORNEX.CFG");
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, test.message + "\nAn error has occured!\n");
        EXPECT_EQ(result.tones, (std::vector<pc::Tone>{{1000, 500}}));
        EXPECT_EQ(result.failures, std::vector<std::string>{test.failure});
        EXPECT_EQ(read_bytes(dir / "VORNEX.DAT"), stored);
    }
}

// A list that cannot be opened gets its line and counts 0; the scan goes on.
// An empty field (B's directories) names no list and gets no line.
TEST_F(ScannerTest, UnopenedListsGetAStandardErrorLine) {
    write_bytes(dir / "PCB/SECRET.LST", std::string(96, 'd'));
    fs::permissions(dir / "PCB/SECRET.LST", fs::perms::none);
    write_bytes(dir / "PCB/BLT.LST", std::string(60, 'b'));
    // Both conferences name GONE.LST, but the second finds it already tried, so it gets one line.
    // The lines follow the order of opening: A's directories, A's doors, B's bulletins.
    bbs({{"A", "C:\\PCB\\BLT.LST", "C:\\PCB\\SECRET.LST", "C:\\PCB\\GONE.LST"}, {"B", "D:\\BLT.LST", "", "C:\\PCB\\GONE.LST"}});
    const ScanRun result = scan_unprivileged();
    const std::string pcb = dir.string() + "/PCB/";
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.failures, (std::vector<std::string>{
                                   "gleantor: C:\\PCB\\SECRET.LST (" + pcb + "SECRET.LST): Permission denied",
                                   "gleantor: C:\\PCB\\GONE.LST (" + pcb + "GONE.LST): No such file or directory",
                                   "gleantor: D:\\BLT.LST: drive D: is not mapped (set VORNEX_DRIVE_D)",
                               }));
}

// A dying disk under VORNEX.DAT: every write of it fails, and every read after the first record.
ino_t dying_file = 0;
// Goes by inode, because the hooks receive a descriptor and no name.
bool on_dying_file(int fd) {
    struct stat info {};
    return fstat(fd, &info) == 0 && info.st_ino == dying_file;
}
ssize_t dying_read(int fd, void* buffer, size_t n, off_t at) {
    if (at == 0 || !on_dying_file(fd)) return pread(fd, buffer, n, at);  // the first record is read
    errno = EIO;
    return -1;
}
ssize_t dying_write(int fd, const void* buffer, size_t n, off_t at) {
    if (!on_dying_file(fd)) return pwrite(fd, buffer, n, at);
    errno = EIO;
    return -1;
}

// The read that fails and the write that then fails for the same reason are one line.
TEST_F(ScannerTest, ADataFileThatFailsEveryWayIsReportedOnce) {
    // Two conferences are needed: record 0 is read at offset 0, which the hook lets through, and
    // the next record meets the failure.
    bbs({{"A", "", "", ""}, {"B", "", "", ""}});
    write_bytes(dir / "VORNEX.DAT", bytes_of(make_record(0, "KEEP", "desc")));
    struct stat info {};
    ASSERT_EQ(stat((dir / "VORNEX.DAT").c_str(), &info), 0);
    dying_file = info.st_ino;
    pc::devices().files.pread = dying_read;
    pc::devices().files.pwrite = dying_write;
    const ScanRun result = scan();
    // The hooks sit in shared state and would also serve the tests that follow, so they go before
    // the checks.
    pc::devices().files = pc::system_file_calls();
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.failures,
              std::vector<std::string>{"gleantor: VORNEX.DAT (" + dir.string() + "/VORNEX.DAT): Input/output error"});
}

TEST_F(ScannerTest, DataFileThatCannotBeWritten) {
    bbs({{"A", "", "", ""}});
    fs::create_directories(dir / "VORNEX.DAT");
    const ScanRun result = scan();
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "\nError writing: VORNEX.DAT\n\nAn error has occured!\n");
    EXPECT_EQ(result.failures, std::vector<std::string>{"gleantor: VORNEX.DAT (" + dir.string() + "/VORNEX.DAT): is a folder"});
}

// At 0 and 10 bytes the definitions' path is lost or cut and the scan fails; at 100 and 241 it is
// whole. The note must come first, ahead of a failing scan's own lines.
TEST_F(ScannerTest, ShortSettingsAreNamedAsTheCause) {
    bbs({{"A", "", "", ""}});
    const std::string whole = read_bytes(dir / "VORNEX.CFG");
    // Cut before the definitions' path the scan fails; cut later it runs, and the note still comes.
    for (const auto& [kept, status] : {std::pair<std::size_t, int>{0, 1}, {10, 1}, {100, 0}, {241, 0}}) {
        write_bytes(dir / "VORNEX.CFG", whole.substr(0, kept));
        const ScanRun result = scan();
        EXPECT_EQ(result.status, status) << kept;
        ASSERT_FALSE(result.failures.empty()) << kept;
        EXPECT_EQ(result.failures.front(), "gleantor: VORNEX.CFG holds " + std::to_string(kept) +
                                               " bytes, not 337: the settings from there on are cut or empty; vornex-setup writes it whole");
    }
    // What the scanner reads is all there: no note.
    write_bytes(dir / "VORNEX.CFG", whole.substr(0, 242));
    const ScanRun result = scan();
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.failures.empty());
}

// The data file is created even though the settings then turn out to be missing.
TEST_F(ScannerTest, MissingSettingsLeaveAnEmptyDataFile) {
    fs::remove(dir / "VORNEX.CFG");
    EXPECT_EQ(scan().status, 1);
    EXPECT_TRUE(fs::exists(dir / "VORNEX.DAT"));
}

// Conference 32769 lies past the largest signed 16-bit number, and its search for an earlier user
// of the list must still reach conference 0. That one gets 90 / 30 = 3, and the repeat gets 0.
TEST_F(ScannerTest, LookBackReachesPastConference32767) {
    write_bytes(dir / "PCB/BLT.LST", std::string(90, 'x'));
    std::vector<Conf> confs(32770, Conf{"C", "", "", ""});
    confs[0].blt = "C:\\PCB\\BLT.LST";
    confs[32769].blt = "C:\\PCB\\BLT.LST";
    bbs(confs);
    const ScanRun result = scan();
    ASSERT_EQ(result.records.size(), 32770u);
    EXPECT_EQ(get(result.records[0].TotBlt), 3);
    EXPECT_EQ(get(result.records[32769].TotBlt), 0);
    EXPECT_EQ(get(result.records[32769].ConfNum), 32769);
}

}  // namespace
}  // namespace vx::test
