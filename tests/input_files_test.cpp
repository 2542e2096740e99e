/*
 * Checks that the generator and the scanner keep their hands off the files they read and cope with
 * inputs that are odd in kind or size. The fixture lays out one conference with its lists,
 * settings and data file; a test then swaps, links or enlarges one of them and calls a program's
 * main function through run(). Most checks look at the exit status, the standard output and the
 * bytes of the inputs afterwards. The scanner tests also read the records it writes to VORNEX.DAT.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <functional>
#include <map>

#include "cnames.h"
#include "console.h"
#include "generator.h"
#include "scanner.h"
#include "session.h"
#include "test_bench.h"
#include "test_support.h"

namespace vx::test {
namespace {

// A BBS with one conference: C:\PCB\CNAMES.@@@, its lists, and the two data files.
class InputFiles : public ScratchDir {
protected:
    void SetUp() override {
        ScratchDir::SetUp();
        // The first two bytes give the length of a record, low byte first: 24 02 is 0x0224, or
        // 548. The records follow directly, so conference 0 starts at offset 2.
        std::string cnames("\x24\x02", 2);
        scan::CNamesAtRecord record{};
        set_text(record.ConfName, "MAIN");
        set_text(record.BltNameLoc, "C:\\PCB\\BLT.LST");
        set_text(record.DirNameLoc, "C:\\PCB\\DIR.LST");
        set_text(record.DrsFile, "C:\\PCB\\DOORS.LST");
        write_bytes(dir / "PCB/CNAMES.@@@", cnames + bytes_of(record));
        write_bytes(dir / "PCB/BLT.LST", std::string(60, 'b'));
        write_bytes(dir / "PCB/DIR.LST", std::string(96, 'd'));
        write_bytes(dir / "PCB/DOORS.LST", "door\n");
        write_bytes(dir / "VORNEX.DAT", bytes_of(make_record(0, "MAIN", "The main board", "NET")));
        config_with_menu_at("C:\\GEN\\CNFN");
        fs::create_directories(dir / "GEN");
    }
    // Writes VORNEX.CFG anew from zeros, so settings other than these two paths are empty
    // afterwards. Checksums meant to cover the settings have to be taken after this call.
    void config_with_menu_at(const std::string& menu) {
        ConfigFile config{};
        set_text(config.CnamesAtLoc, "C:\\PCB\\CNAMES.@@@");
        set_text(config.CNFNLoc, menu);
        write_bytes(dir / "VORNEX.CFG", bytes_of(config));
    }
    // A checksum of every input, by name.
    std::map<std::string, std::size_t> inputs() {
        // The hashes serve for comparison within one test run and are not meant to be stored.
        std::map<std::string, std::size_t> sums;
        for (const char* name : {"VORNEX.DAT", "VORNEX.CFG", "PCB/CNAMES.@@@"})
            sums[name] = std::hash<std::string>{}(read_bytes(dir / name));
        return sums;
    }
    // Runs a program on the bench; its status and standard output.
    std::pair<int, std::string> run(int (*program)()) {
        auto& bench = pc::start_test();
        const int status = program();
        return {status, bench.stdout_text};
    }
    // Makes `path` a FIFO, a link to /dev/zero or a folder.
    static void make_special(const fs::path& path, const std::string& kind) {
        fs::remove_all(path);
        if (kind == "fifo") {
            ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
        }
        // Root gets a device node of the test's own: a broken check would replace
        // the file the link leads to, and /dev/zero is the machine's.
        const fs::path own_zero = path.parent_path() / "zero-device";
        // The node stays in the folder when the test removes the link to it, so a later call finds
        // it there and must not create it twice.
        if (kind == "zero" && geteuid() == 0 && !fs::exists(own_zero)) {
            ASSERT_EQ(mknod(own_zero.c_str(), S_IFCHR | 0666, makedev(1, 5)), 0);
        }
        // Other users cannot create device nodes and get a link to the real device.
        if (kind == "zero") fs::create_symlink(geteuid() == 0 ? own_zero : fs::path("/dev/zero"), path);
        if (kind == "folder") fs::create_directory(path);
    }
};

TEST_F(InputFiles, MenuPathNamingAnInputIsRefusedBeforeAnythingIsWritten) {
    fs::create_symlink(dir / "VORNEX.CFG", dir / "GEN/LINK");
    const std::map<std::string, std::size_t> before = inputs();
    // The same inputs are named in several ways: with and without a drive, in small letters and
    // through a link. A comparison of the bare path texts would miss some of them.
    for (const std::string menu : {"VORNEX.DAT", "vornex.dat", "C:\\VORNEX.CFG", "C:\\PCB\\CNAMES.@@@",
                                   "c:\\pcb\\cnames.@@@", "C:\\GEN\\LINK"}) {
        config_with_menu_at(menu);
        // Taken after the settings were rewritten, since VORNEX.CFG differs from one menu path to
        // the next.
        const std::map<std::string, std::size_t> configured = inputs();
        const auto [status, out] = run(gen::vornex_main);
        EXPECT_EQ(status, 1) << menu;
        EXPECT_EQ(out, "Checking data files...\n\nError creating: " + menu + "\n") << menu;
        EXPECT_EQ(inputs(), configured) << menu;
        EXPECT_EQ(inputs().at("VORNEX.DAT"), before.at("VORNEX.DAT")) << menu;
    }
    // The link itself must survive too and not be replaced by a menu of the same name.
    EXPECT_EQ(fs::directory_entry(dir / "GEN/LINK").is_symlink(), true);
}

// The menu refers to these two files by their paths, so writing it over one of them would destroy
// the text it is meant to show.
TEST_F(InputFiles, MenuPathNamingItsOwnTopOrBottomFileIsRefused) {
    write_bytes(dir / "GEN/TOP", "the sysop's header\r\n");
    write_bytes(dir / "GEN/BOT", "the sysop's footer\r\n");
    for (const char* menu : {"C:\\GEN\\TOP", "c:\\gen\\bot"}) {
        ConfigFile config{};
        set_text(config.CnamesAtLoc, "C:\\PCB\\CNAMES.@@@");
        set_text(config.CNFNLoc, menu);
        set_text(config.TopFile, "C:\\GEN\\TOP");
        set_text(config.BotFile, "C:\\GEN\\BOT");
        write_bytes(dir / "VORNEX.CFG", bytes_of(config));
        const auto [status, out] = run(gen::vornex_main);
        EXPECT_EQ(status, 1) << menu;
        EXPECT_EQ(read_bytes(dir / "GEN/TOP"), "the sysop's header\r\n") << menu;
        EXPECT_EQ(read_bytes(dir / "GEN/BOT"), "the sysop's footer\r\n") << menu;
    }
}

// The scanner writes VORNEX.DAT, so through such a link it would overwrite its own input. A hard
// link has no target path to follow; it can be told only by comparing the files themselves.
TEST_F(InputFiles, ScanRefusesADataFileThatIsLinkedToAnotherInput) {
    const struct {
        const char* input;
        std::string out;
    } cases[] = {
        {"VORNEX.CFG", "\nError writing: VORNEX.DAT\n\nAn error has occured!\n"},
        {"PCB/CNAMES.@@@", "\nError reading: C:\\PCB\\CNAMES.@@@\n\nAn error has occured!\n"},
        {"PCB/BLT.LST", "\nError writing: VORNEX.DAT\n\nAn error has occured!\n"},
    };
    for (const auto& test : cases) {
        for (const bool symbolic : {true, false}) {
            const std::string kept = read_bytes(dir / test.input);
            // Removes the link of the previous round and leaves the input behind it in place.
            fs::remove(dir / "VORNEX.DAT");
            if (symbolic)
                fs::create_symlink(dir / test.input, dir / "VORNEX.DAT");
            else
                fs::create_hard_link(dir / test.input, dir / "VORNEX.DAT");
            const auto [status, out] = run(scan::gleantor_main);
            EXPECT_EQ(status, 1) << test.input << (symbolic ? " by symbolic link" : " by hard link");
            EXPECT_EQ(out, test.out) << test.input;
            EXPECT_EQ(read_bytes(dir / test.input), kept) << test.input;
        }
    }
}

TEST_F(InputFiles, SpecialFilesAreFilesThatCannotBeOpened) {
    const std::string no_data = "Can't open/find VORNEX.DAT            Aborting!\n";
    const std::string no_config = "Can't open/find VORNEX.CFG            Aborting!\n";
    const struct {
        const char* file;
        int (*program)();
        int status;
        std::string out;
    } cases[] = {
        {"VORNEX.DAT", gen::vornex_main, 1, "Checking data files...\n" + no_data},
        {"VORNEX.CFG", gen::vornex_main, 1, "Checking data files...\n" + no_config},
        {"GEN/CNFN", gen::vornex_main, 1, "Checking data files...\n\nError creating: C:\\GEN\\CNFN\n"},
        {"VORNEX.DAT", scan::gleantor_main, 1, "\nError writing: VORNEX.DAT\n\nAn error has occured!\n"},
        {"VORNEX.CFG", scan::gleantor_main, 1,
         "\nError reading: VORNEX.DAT or VORNEX.CFG\n\nAn error has occured!\n"},
        {"PCB/CNAMES.@@@", scan::gleantor_main, 1,
         "\nError reading: C:\\PCB\\CNAMES.@@@\n\nAn error has occured!\n"},
        {"PCB/BLT.LST", scan::gleantor_main, 0, ""},
        {"PCB/DIR.LST", scan::gleantor_main, 0, ""},
        {"PCB/DOORS.LST", scan::gleantor_main, 0, ""},
    };
    // A hang here is a test that runs into its time limit.
    for (const auto& test : cases) {
        const bool existed = fs::exists(dir / test.file);
        // Has to be read before make_special() replaces the file; GEN/CNFN does not exist at first
        // and is not put back.
        const std::string saved = existed ? read_bytes(dir / test.file) : "";
        for (const std::string kind : {"fifo", "zero", "folder"}) {
            make_special(dir / test.file, kind);
            const auto [status, out] = run(test.program);
            EXPECT_EQ(status, test.status) << test.file << " as " << kind;
            EXPECT_EQ(out, test.out) << test.file << " as " << kind;
            // A list that cannot be opened does not stop the scan: the status is 0, and the error
            // appears only on the screen.
            if (test.status == 0) {
                std::array<char, 80> row;
                // Position 3 is the slash in "PCB/BLT.LST", which gives C:\PCB\BLT.LST. This works
                // for the cases with status 0, as they are all in PCB.
                const std::string dos = "C:\\" + std::string(test.file).replace(3, 1, "\\");
                EXPECT_EQ(pc::row_text(pc::pc_screen(), 15, row).substr(0, 15 + dos.size()), "Error opening: " + dos)
                    << test.file << " as " << kind;
            }
            // Has to come before the file is written back, or the bytes would go into the FIFO or
            // through the link to the device.
            fs::remove_all(dir / test.file);
            if (existed) write_bytes(dir / test.file, saved);
        }
    }
}

TEST_F(InputFiles, ListsStopBeingReadAtTheLargestCount) {
    for (const char* list : {"PCB/DIR.LST", "PCB/DOORS.LST"}) {
        fs::resize_file(dir / list, std::uintmax_t{1} << 40);  // a sparse tebibyte, which no run could read
    }
    const auto [status, out] = run(scan::gleantor_main);
    EXPECT_EQ(status, 0);
    const auto record = record_from<ConfigData>(read_bytes(dir / "VORNEX.DAT"));
    // 32767 is the largest value of a signed 16-bit count; reading has to end there and not at the
    // end of the list.
    EXPECT_EQ(get(record.TotDir), 32767);
    EXPECT_EQ(get(record.TotDor), 32767);
}

TEST_F(InputFiles, RecordPositionsPastFourGibibytes) {
    // With the longest records, conference 131077 starts past 4 GiB and 131076 across it.
    constexpr std::int16_t rec_length = 32767;
    // Conference n starts at 2 + n * 32767. For 131077 that is 4,295,000,061, which is 32,765
    // bytes past 4 GiB; 131076 starts two bytes before the boundary. An offset kept in 32 bits
    // would wrap to 32,765 and read the wrong place.
    constexpr std::uint64_t last = 131077;
    const fs::path cnames = dir / "PCB/CNAMES.@@@";
    {
        // The block closes the stream, so its two bytes are in the file before it is opened again
        // below.
        std::ofstream out(cnames, std::ios::binary | std::ios::trunc);
        out.write("\xFF\x7F", 2);
    }
    const int fd = ::open(cnames.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    // Conferences count from 0, so last + 1 records are needed. The file is sparse: the records in
    // between read as zeros and take up hardly any space.
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(2 + (last + 1) * rec_length)), 0);
    for (const auto& [n, name] : {std::pair<std::uint64_t, const char*>{last - 1, "ACROSS"}, {last, "FAR"}}) {
        scan::CNamesAtRecord record{};
        set_text(record.ConfName, name);
        ASSERT_EQ(pwrite(fd, &record, sizeof record, static_cast<off_t>(2 + n * rec_length)),
                  static_cast<ssize_t>(sizeof record));
    }
    ::close(fd);
    // Makes sure that the records checked below come from this run and not from SetUp().
    fs::remove(dir / "VORNEX.DAT");
    const auto [status, out] = run(scan::gleantor_main);
    EXPECT_EQ(status, 0);
    const std::string dat = read_bytes(dir / "VORNEX.DAT");
    // Conferences without a name get a record as well, so a record's position in the file is its
    // conference number.
    ASSERT_EQ(dat.size(), (last + 1) * sizeof(ConfigData));
    const auto far = record_from<ConfigData>(dat, last * sizeof(ConfigData));
    EXPECT_EQ(text_of(far.ConfName), "FAR");
    EXPECT_EQ(get(far.ConfNum), static_cast<std::int32_t>(last));
    EXPECT_EQ(text_of(record_from<ConfigData>(dat, (last - 1) * sizeof(ConfigData)).ConfName), "ACROSS");
}

}  // namespace
}  // namespace vx::test
