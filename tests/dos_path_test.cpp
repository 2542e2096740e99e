#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "devices.h"
#include "dos_file.h"
#include "dos_path.h"
#include "folder_index.h"
#include "scanner.h"
#include "session.h"
#include "test_bench.h"
#include "test_support.h"

namespace vx::test {
namespace {

using LookupTest = ScratchDir;

// A folder whose last change is old enough that a later one shows in its times.
void let_settle() { std::this_thread::sleep_for(std::chrono::milliseconds(150)); }

std::string host(std::string_view dos) { return pc::to_host_path(dos).value_or("(none)"); }

TEST_F(LookupTest, CaseAndSpellingOnDisk) {
    write_bytes(dir / "lower/blt.lst", "x");
    write_bytes(dir / "UPPER/DIR.LST", "x");
    for (const char* name : {"both.txt", "BOTH.TXT", "Both.txt"}) write_bytes(dir / "PCB" / name, name);
    fs::create_directories(dir / "Data");
    fs::create_directories(dir / "DATA");
    write_bytes(dir / "DATA/x.dat", "x");
    let_settle();  // so that later lookups answer from the folders' listings
    const std::string c = dir.string();
    const struct {
        const char* dos;
        std::string host;
    } cases[] = {
        {"C:\\LOWER\\BLT.LST", c + "/lower/blt.lst"},
        {"C:\\upper\\dir.lst", c + "/UPPER/DIR.LST"},
        // The folder's case differs, so only the per-folder lookup sees the exact spelling.
        {"C:\\pcb\\BOTH.txt", c + "/PCB/BOTH.TXT"},  // else the first in byte order
        {"C:\\pcb\\both.txt", c + "/PCB/both.txt"},
        {"C:\\pcb\\Both.txt", c + "/PCB/Both.txt"},
        {"C:\\data\\X.DAT", c + "/DATA/x.dat"},       // "DATA" sorts before "Data"
        {"C:\\Data\\X.DAT", c + "/Data/X.DAT"},       // the exact folder, where the file is new
        {"C:\\pcb\\NEW.Txt", c + "/PCB/NEW.Txt"},     // a new name as written
    };
    for (const auto& test : cases) EXPECT_EQ(host(test.dos), test.host) << test.dos;
}

// The current drive is the deepest mapped folder holding the current
// directory, even when drive C: is the host root.
TEST_F(LookupTest, CurrentDriveIsTheDeepestMappedFolder) {
    unsetenv("VORNEX_DRIVE_C");
    write_bytes(dir / "d/sub/F.DAT", "x");
    setenv("VORNEX_DRIVE_D", (dir / "d").c_str(), 1);
    fs::current_path(dir / "d/sub");
    EXPECT_EQ(pc::current_dos_directory(), "D:\\SUB");
    EXPECT_EQ(host("\\SUB\\F.DAT"), (dir / "d/sub/F.DAT").string());
    EXPECT_EQ(host("D:F.DAT"), (dir / "d/sub/F.DAT").string());
    unsetenv("VORNEX_DRIVE_D");
}

// With C: mapped elsewhere, a current directory outside it is on no drive:
// the files here are still found, but nothing names its root.
TEST_F(LookupTest, CurrentDirectoryOnNoDrive) {
    write_bytes(dir / "c/PCB/CNAMES", "x");
    write_bytes(dir / "here/sub/F.DAT", "x");
    write_bytes(dir / "F.DAT", "x");
    setenv("VORNEX_DRIVE_C", (dir / "c").c_str(), 1);
    fs::current_path(dir / "here");
    const std::string no_drive = "the current directory is on no mapped drive";
    EXPECT_EQ(pc::current_dos_directory(), "");
    const struct {
        const char* dos;
        std::string host, why;
    } cases[] = {
        {"VORNEX.DAT", (dir / "here/VORNEX.DAT").string(), ""},
        {"SUB\\..\\SUB\\F.DAT", (dir / "here/sub/F.DAT").string(), ""},
        {"C:\\PCB\\CNAMES", (dir / "c/PCB/CNAMES").string(), ""},
        {"C:PCB\\CNAMES", (dir / "c/PCB/CNAMES").string(), ""},  // C:'s own current directory is its root
        {"\\PCB\\CNAMES", "(none)", no_drive},
        {"\\ETC\\HOSTNAME", "(none)", no_drive},
        {"..\\F.DAT", "(none)", no_drive},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(host(test.dos), test.host) << test.dos;
        EXPECT_EQ(pc::unresolved_reason(test.dos), test.why) << test.dos;
    }
}

TEST_F(LookupTest, FolderIsListedOnceWhileUnchanged) {
    for (const char* name : {"a.lst", "b.lst", "c.lst"}) write_bytes(dir / "lists" / name, "x");
    let_settle();
    const auto before = pc::detail::folder_listings();
    EXPECT_EQ(host("C:\\LISTS\\A.LST"), (dir / "lists/a.lst").string());
    EXPECT_EQ(host("C:\\LISTS\\GONE.LST"), (dir / "lists/GONE.LST").string());  // missing: as written
    EXPECT_EQ(host("C:\\LISTS\\B.LST"), (dir / "lists/b.lst").string());
    EXPECT_EQ(host("C:\\LISTS\\GONE.LST"), (dir / "lists/GONE.LST").string());
    EXPECT_EQ(host("C:\\LISTS\\C.LST"), (dir / "lists/c.lst").string());
    // The drive's folder and "lists": each listed once.
    EXPECT_EQ(pc::detail::folder_listings() - before, 2u);
}

// Files that appear after a first lookup in their folder, made by another
// process (no hook tells) or by the program itself, in a folder that had
// settled and in one changed just now.
TEST_F(LookupTest, NewFilesAreSeenByTheNextLookup) {
    enum class Maker { other_process, created, replaced };
    const struct {
        const char* label;
        Maker maker;
        bool settle;
    } cases[] = {
        {"another process, settled folder", Maker::other_process, true},
        {"another process, fresh folder", Maker::other_process, false},
        {"created by the program", Maker::created, true},
        {"replaced by the program", Maker::replaced, true},
    };
    int n = 0;
    for (const auto& test : cases) {
        const std::string folder = "f" + std::to_string(++n);
        write_bytes(dir / folder / "first.lst", "x");
        if (test.settle) let_settle();
        ASSERT_EQ(host("C:\\" + folder + "\\MENU.TXT"), (dir / folder / "MENU.TXT").string()) << test.label;
        const std::string dos = "C:\\" + folder + "\\Menu.txt";
        if (test.maker == Maker::other_process) {
            write_bytes(dir / folder / "Menu.txt", "x");
        } else {
            pc::DosFile file;
            ASSERT_TRUE(pc::dos_open(file, dos, test.maker == Maker::created ? pc::OpenMode::create : pc::OpenMode::replace));
            pc::dos_write(file, "menu");
            ASSERT_TRUE(pc::dos_close(file));
        }
        EXPECT_EQ(host("C:\\" + folder + "\\MENU.TXT"), (dir / folder / "Menu.txt").string()) << test.label;
    }
}

// On a file system whose times are whole seconds, a folder changed within the
// second it was listed in shows no later change in its times: such a listing
// is made again, however still the folder's times stand.
int whole_second_folder(int fd, struct stat* info) {
    const int result = fstat(fd, info);
    info->st_mtim = info->st_ctim = timespec{1'000'000, 0};
    return result;
}
int half_a_second_later(timespec* now) {
    *now = timespec{1'000'000, 500'000'000};
    return 0;
}

TEST_F(LookupTest, AFolderListedInTheTickOfItsLastChangeIsListedAgain) {
    write_bytes(dir / "f/first.lst", "x");
    pc::devices().files.folder_stat = whole_second_folder;
    pc::devices().files.coarse_clock = half_a_second_later;
    const std::string first = host("C:\\F\\MENU.TXT");
    write_bytes(dir / "f/Menu.txt", "x");  // by another process: nothing tells the lookup
    const std::string then = host("C:\\F\\MENU.TXT");
    pc::devices().files = pc::system_file_calls();
    EXPECT_EQ(first, (dir / "f/MENU.TXT").string());
    EXPECT_EQ(then, (dir / "f/Menu.txt").string());
}

// A folder put in the place of another is used from the next tick on.
std::int64_t test_clock_ns = 0;
int test_clock(timespec* now) {
    *now = timespec{static_cast<time_t>(test_clock_ns / 1'000'000'000), static_cast<long>(test_clock_ns % 1'000'000'000)};
    return 0;
}

TEST_F(LookupTest, AFolderReplacedUnderItsNameIsUsedFromTheNextTick) {
    write_bytes(dir / "LISTS/A.LST", "old");
    test_clock_ns = 5'000'000'000;
    pc::devices().files.coarse_clock = test_clock;
    pc::DosFile file;
    ASSERT_TRUE(pc::dos_open(file, "C:\\LISTS\\A.LST", pc::OpenMode::read));
    pc::dos_close(file);
    fs::rename(dir / "LISTS", dir / "OLD");
    write_bytes(dir / "LISTS/A.LST", "new");
    test_clock_ns += 200'000'000;
    char bytes[3] = {};
    const bool opened = pc::dos_open(file, "C:\\LISTS\\A.LST", pc::OpenMode::read);
    const bool read = opened && pc::dos_read(file, bytes, 3).num_bytes == 3;
    pc::dos_close(file);
    pc::devices().files = pc::system_file_calls();
    EXPECT_TRUE(read);
    EXPECT_EQ(std::string(bytes, 3), "new");
}

// A folder whose name only begins with a drive's folder is on no drive.
TEST_F(LookupTest, AFolderBesideADrivesFolderIsNotOnThatDrive) {
    fs::create_directories(dir / "c");
    fs::create_directories(dir / "c2/VORNEX");
    setenv("VORNEX_DRIVE_C", (dir / "c").c_str(), 1);
    fs::current_path(dir / "c2/VORNEX");
    EXPECT_EQ(pc::current_dos_directory(), "");
    EXPECT_EQ(pc::unresolved_reason("\\PCB\\CNAMES.@@@"), "the current directory is on no mapped drive");
    EXPECT_EQ(host("VORNEX.CFG"), (dir / "c2/VORNEX/VORNEX.CFG").string());
}

// The drive table is read again when the environment changes.
TEST_F(LookupTest, DriveVariablesChangedBetweenLookups) {
    fs::create_directories(dir / "one");
    fs::create_directories(dir / "two");
    setenv("VORNEX_DRIVE_D", (dir / "one").c_str(), 1);
    EXPECT_EQ(host("D:\\X"), (dir / "one/X").string());
    setenv("VORNEX_DRIVE_D", (dir / "two").c_str(), 1);
    EXPECT_EQ(host("D:\\X"), (dir / "two/X").string());
    unsetenv("VORNEX_DRIVE_D");
    EXPECT_EQ(pc::to_host_path("D:\\X"), std::nullopt);
}

TEST_F(LookupTest, WhyANameHasNoHostPath) {
    write_bytes(dir / "PCB/FILE", "x");
    const std::string c = dir.string();
    const struct {
        const char* dos;
        std::string why;
    } cases[] = {
        {"", "no file name"},
        {"C:\\", "no file name"},
        {"E:\\PCB\\CNAMES.@@@", "drive E: is not mapped (set VORNEX_DRIVE_E)"},
        {"e:cnames.@@@", "drive E: is not mapped (set VORNEX_DRIVE_E)"},
        {"C:\\PCB\\MAIN\\BLT.LST", "no folder MAIN in " + c + "/PCB"},
        {"C:\\PCB\\FILE\\BLT.LST", c + "/PCB/FILE is not a folder"},
        {"C:\\PCB\\FILE\\..\\BLT.LST", c + "/PCB/FILE is not a folder"},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(pc::to_host_path(test.dos), std::nullopt) << test.dos;
        EXPECT_EQ(pc::unresolved_reason(test.dos), test.why) << test.dos;
    }
}

// Variables that map no drive are each warned about once a run.
TEST_F(LookupTest, IgnoredDriveVariablesAreWarnedAbout) {
    const struct {
        const char* name;
        std::string value, warning;
    } cases[] = {
        {"VORNEX_DRIVE_d", dir.string(), "VORNEX_DRIVE_d ignored: drive letters are upper case (set VORNEX_DRIVE_D)"},
        {"VORNEX_DRIVE_E", "bbs/e", "VORNEX_DRIVE_E ignored: \"bbs/e\" is not an absolute folder path"},
        {"VORNEX_DRIVE_F", (dir / "nope").string(), "VORNEX_DRIVE_F ignored: " + (dir / "nope").string() + ": No such file or directory"},
        {"VORNEX_DRIVE_GH", dir.string(), "VORNEX_DRIVE_GH ignored: a drive is named by one letter, A to Z"},
    };
    for (const auto& test : cases) {
        auto& bench = pc::start_test();
        setenv(test.name, test.value.c_str(), 1);
        EXPECT_EQ(pc::to_host_path("D:\\X"), std::nullopt) << test.name;
        pc::to_host_path("C:\\X");
        EXPECT_EQ(bench.failures, std::vector<std::string>{"vornex: " + test.warning}) << test.name;
        unsetenv(test.name);
    }
    pc::stop_test();
}

// A current directory deeper than any path the system can name.
class UnnamedDirectory : public ScratchDir {
protected:
    void SetUp() override {
        ScratchDir::SetUp();
        const std::string step(200, 'd');
        for (int depth = 0; depth < 25; ++depth) {
            ASSERT_EQ(mkdir(step.c_str(), 0755), 0);
            ASSERT_EQ(chdir(step.c_str()), 0);
        }
    }
    void TearDown() override {
        for (int depth = 0; depth < 25; ++depth) {
            EXPECT_EQ(chdir(".."), 0);
            rmdir(std::string(200, 'd').c_str());
        }
        ScratchDir::TearDown();
    }
};

TEST_F(UnnamedDirectory, NamesOnItAreErrors) {
    EXPECT_EQ(pc::to_host_path("VORNEX.DAT"), std::nullopt);
    EXPECT_EQ(pc::to_host_path("\\VORNEX.DAT"), std::nullopt);
    EXPECT_EQ(pc::unresolved_reason("VORNEX.DAT"), "the current directory cannot be named: its path is longer than 4096 bytes");
    EXPECT_EQ(pc::current_dos_directory(), "");
    EXPECT_EQ(host("C:\\PCB"), dir.string() + "/PCB");  // a rooted name on a named drive needs no current directory
    pc::DosFile file;
    EXPECT_FALSE(pc::dos_open(file, "VORNEX.DAT", pc::OpenMode::create_keep));
    EXPECT_FALSE(fs::exists("/VORNEX.DAT"));
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 0);
}

// The scanner there fails before it writes anything, here or at the root.
TEST_F(UnnamedDirectory, ScannerTouchesNoFile) {
    auto& bench = pc::start_test("gleantor");
    EXPECT_EQ(scan::gleantor_main(), 1);
    EXPECT_EQ(bench.failures, std::vector<std::string>{
                                  "gleantor: VORNEX.CFG: the current directory cannot be named: its path is longer than 4096 bytes"});
    EXPECT_FALSE(fs::exists("/VORNEX.DAT"));
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 0);
    pc::stop_test();
}

}  // namespace
}  // namespace vx::test
