/*
 * Runs setup from start to end in a scratch folder with scripted keys, then checks the exit
 * status, printed text, saved files and screens. Without VORNEX.CFG a run shows the form once and
 * then starts the scanner; with a readable one it shows the menu, which comes back after a choice
 * until 4 or Esc leaves it. A failed save does not end a menu run, but it is remembered in
 * setup::state and makes the final status 1. The last tests have another holder, or a folder, in
 * the way of the lock file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "console.h"
#include "session.h"
#include "setup.h"
#include "setup_state.h"
#include "stalled_reader.h"
#include "test_bench.h"
#include "test_support.h"

namespace vx::test {
namespace {

const char* const checking = "Checking data files...\n";
const char* const set_up = "\nVORNEX is now set up!\n\nYou may now run VORNEX.EXE to generate the CNFN file!\n";
const char* const scan_failed = "\nAn error has occured!\n\nWhile attempting to run: GLEANTOR.EXE\n";
// One Enter for each key the form reads when its fields are left as they are.
const char* const six_enters = "Enter Enter Enter Enter Enter Enter";


class SetupRun : public ScratchDir {
protected:
    void SetUp() override {
        ScratchDir::SetUp();
        // The settings and the changes_lost flag are global, so a test would otherwise start with
        // what an earlier one left.
        setup::state = {};
    }
    // Runs while the fixture is built, before SetUp. Later start_test calls empty this same bench,
    // so the reference stays good in tests that loop over cases.
    pc::TestBench& bench = pc::start_test();
    int run() { return setup::setup_main(); }
    std::string cfg() { return read_bytes(dir / "VORNEX.CFG"); }
};

TEST_F(SetupRun, FirstRunSavesTheSettingsThenScans) {
    bench.press(six_enters);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(bench.children, std::vector<std::string>{"gleantor"});
    // The conference table in between has its own say about VORNEX.DAT.
    EXPECT_TRUE(bench.stdout_text.starts_with(checking)) << bench.stdout_text;
    EXPECT_TRUE(bench.stdout_text.ends_with(set_up)) << bench.stdout_text;
    EXPECT_EQ(cfg().size(), sizeof(ConfigFile));
    EXPECT_EQ(pc::pc_screen().cursor, pc::CursorShape::normal);
    EXPECT_EQ(pc::pc_screen().attr, 0x07);
}

// The settings are saved before the scan starts, so a failed scan gives status 1 and still leaves
// a complete VORNEX.CFG.
TEST_F(SetupRun, FirstRunEndsWhenTheScanFails) {
    const struct {
        int status;  // -1: did not start; below: ended by that signal
        const char* said;
    } cases[] = {
        {1, "gleantor could not scan (gleantor ended with exit status 1): run gleantor in this folder to see why"},
        {-1, "could not run gleantor: gleantor did not start"},
        {-SIGINT, "gleantor was ended by signal 2 (Interrupt)"},  // it ran: Ctrl-C in the scan
    };
    for (const auto& [status, said] : cases) {
        pc::start_test();  // the same bench, emptied
        bench.child_status = status;
        bench.press(six_enters);
        EXPECT_EQ(run(), 1) << "scanner status " << status;
        EXPECT_EQ(bench.stdout_text, std::string(checking) + scan_failed);
        ASSERT_EQ(bench.failures.size(), 1u) << "the scanner's report is gone with its screen";
        const std::string& line = bench.failures[0];
        // The search stops at the first ": ", which ends the program's name. Later ones belong to
        // the message, as in "could not run gleantor: gleantor did not start".
        EXPECT_EQ(line.substr(line.find(": ") + 2), said);  // after the program's own name
        EXPECT_EQ(cfg().size(), sizeof(ConfigFile)) << "the settings stay for the next run";
        // With the file left behind, the next case would get the menu instead of a first run.
        fs::remove(dir / "VORNEX.CFG");
    }
}

TEST_F(SetupRun, FirstRunWithoutSavedSettingsDoesNotScan) {
    bench.press(six_enters);
    bench.press("Space");
    int status = 0;
    {
        // The cap of 64 bytes makes the save fail. The braces lift it before the checks, so only
        // run() works under it.
        const FileSizeLimit full_disk(64);
        status = run();
    }
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(bench.children.empty());
    // The last read is the Space that acknowledges the report, so its screen still shows the
    // report.
    const pc::Screen& report = bench.reads.back().screen;
    std::array<char, 80> row;
    EXPECT_NE(pc::row_text(report, 25, row).find("Error writing: VORNEX.CFG"), std::string_view::npos);
    EXPECT_EQ(pc::cell_at(report, 1, 1).ch, 0xC9) << "the report stands on the form's screen";
    EXPECT_EQ(bench.tones, (std::vector<pc::Tone>{{1000, 500}}));
    EXPECT_EQ(bench.failures.size(), 1u);
    EXPECT_NE(bench.stdout_text.find("An error has occured!"), std::string::npos);
    EXPECT_EQ(bench.stdout_text.find("VORNEX is now set up!"), std::string::npos);
}

TEST_F(SetupRun, SettingsThatCannotBeReadAreNeitherReplacedNorRunFirst) {
    struct InTheWay {
        const char* name;
        void (*make)(const fs::path&);
    };
    // Each case puts something under the settings' name that exists but cannot be read. Taking it
    // for a missing file would begin a first run and a save over it. The FIFO also shows that the
    // run does not hang, as a plain blocking open would while it waits for a writer.
    std::vector<InTheWay> cases = {
        {"a folder", [](const fs::path& cfg) { fs::create_directory(cfg); }},
        {"a FIFO", [](const fs::path& cfg) { ASSERT_EQ(mkfifo(cfg.c_str(), 0644), 0); }},
        {"a link to itself", [](const fs::path& cfg) { fs::create_symlink(cfg.filename(), cfg); }},
        {"a link to a file on a disk not mounted", [](const fs::path& cfg) {
             fs::create_symlink("/nonexistent-vornex-disk/VORNEX.CFG", cfg);
         }},
    };
    // The superuser reads a file of any mode.
    if (geteuid() != 0)
        cases.push_back({"a file of mode 000", [](const fs::path& cfg) {
                             write_bytes(cfg, "the sysop's settings");
                             fs::permissions(cfg, fs::perms::none);
                         }});
    for (const InTheWay& test : cases) {
        SCOPED_TRACE(test.name);
        pc::start_test();
        const fs::path cfg_path = dir / "VORNEX.CFG";
        test.make(cfg_path);
        // symlink_status looks at the link itself, where status would follow it to a missing
        // target or round in a circle.
        const fs::file_type made = fs::symlink_status(cfg_path).type();
        // No key should be read. The Enters are queued so that a form opened by mistake would run
        // through and show up in reads.
        bench.press(six_enters);
        EXPECT_EQ(run(), 1);
        EXPECT_EQ(bench.stdout_text, std::string(checking) + "Can't read VORNEX.CFG            Aborting!\n");
        EXPECT_TRUE(bench.reads.empty()) << "no form was shown";
        EXPECT_TRUE(bench.children.empty());
        EXPECT_FALSE(bench.tones.empty());
        ASSERT_EQ(bench.failures.size(), 1u);
        EXPECT_NE(bench.failures[0].find("VORNEX.CFG"), std::string::npos) << bench.failures[0];
        EXPECT_EQ(fs::symlink_status(cfg_path).type(), made) << "nothing written over it";
        if (made == fs::file_type::regular) {
            // The text written above is 20 bytes long. Asking for the size needs no right to read
            // the file, so mode 000 does not matter here.
            EXPECT_EQ(fs::file_size(cfg_path), 20u);
        }
        // The one entry is the obstacle itself, so the run left neither a lock file nor a
        // part-written copy.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}), 1) << "nothing beside it";
        // Takes folders, files and links alike, and removes a link rather than its target, which
        // frees the name for the next case.
        fs::remove_all(cfg_path);
    }
}

// Keys of the menu, each a pressed name or an extended key's second byte.
struct MenuCase {
    const char* name;
    const char* keys;
    int extended = -1;  // queued as 0 and this byte after the keys
    std::size_t menus;  // times the menu waited for a choice
};

// The menu handles the two bytes of an extended key as two separate choices. In the fourth row the
// 0 redraws and the '4' after it leaves, which makes 2 reads; in the last row 9, 0 and 27 make 3.
const MenuCase menu_cases[] = {
    {"four leaves", "4", -1, 1},
    {"Esc leaves", "Esc", -1, 1},
    {"other keys redraw", "5 a Enter Space 4", -1, 5},
    {"an extended key only redraws, then its code chooses", "", '4', 2},
    {"an extended Esc leaves", "9", 27, 3},
};

void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.name; }

// The menu leaves only on 4 or Esc.
class MainMenu : public SetupRun, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(MainMenu, Choice) {
    ConfigFile saved{};
    set_text(saved.BBSName, "The Board");
    // A readable settings file makes this a menu run rather than a first run.
    write_bytes(dir / "VORNEX.CFG", bytes_of(saved));
    bench.press(GetParam().keys);
    if (GetParam().extended >= 0) {
        bench.keys.push_back({0, "extended"});
        bench.keys.push_back({GetParam().extended, "code"});
    }
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(bench.reads.size(), GetParam().menus);
    // Equal cells at each read show that a refused key leaves no mark on the menu.
    for (const pc::KeyRead& read : bench.reads) EXPECT_EQ(read.screen.cells, bench.reads[0].screen.cells) << read.key;
    EXPECT_EQ(std::string(setup::state.config.BBSName), "The Board") << "the menu reads the settings";
    EXPECT_TRUE(bench.children.empty()) << "only a first run scans";
    EXPECT_EQ(bench.stdout_text, std::string(checking) + set_up);
}

INSTANTIATE_TEST_SUITE_P(Keys, MainMenu, ::testing::ValuesIn(menu_cases), CaseName{});

TEST_F(SetupRun, MenuChoicesComeBackToTheMenu) {
    ConfigFile saved{};
    set(saved.Totals, 5);
    write_bytes(dir / "VORNEX.CFG", bytes_of(saved));
    bench.press("1");
    bench.press(six_enters);
    bench.press("3 Esc 4");  // the box editor ends on Esc
    EXPECT_EQ(run(), 0);
    const pc::Screen& menu = bench.reads[0].screen;
    // Read 0 is the 1 at the menu, 1 to 6 are the form's Enters, 7 is the 3 at the menu, 8 the Esc
    // in the box editor and 9 the 4 that leaves. The count is asserted first because the indexes
    // below depend on it.
    ASSERT_EQ(bench.reads.size(), 10u);
    for (const std::size_t after : {7u, 9u})
        EXPECT_EQ(bench.reads[after].screen.cells, menu.cells) << "the menu is redrawn before key " << after;
    EXPECT_EQ(bench.reads[8].screen.cursor, pc::CursorShape::hidden) << "in the box editor";
    EXPECT_EQ(bench.reads[9].screen.cursor, pc::CursorShape::normal) << "after the box editor";
    // Totals was stored as 5, so the 1 shows that the form's save reached the file.
    EXPECT_EQ(get(record_from<ConfigFile>(cfg()).Totals), 1);
}

TEST_F(SetupRun, MenuRunEndsWithStatusOneWhenTheFormCouldNotSave) {
    ConfigFile saved{};
    set_text(saved.BBSName, "The Board");
    write_bytes(dir / "VORNEX.CFG", bytes_of(saved));
    bench.press("1");
    bench.press(six_enters);
    bench.press("Space 4");  // the report's key, then leave
    int status = 0;
    {
        const FileSizeLimit full_disk(64);
        status = run();
    }
    EXPECT_EQ(status, 1) << "the settings typed were lost";
    EXPECT_EQ(bench.failures.size(), 1u);
    // A failed save has to leave the earlier file whole, not cut off at the limit.
    EXPECT_EQ(std::string(record_from<ConfigFile>(cfg()).BBSName), "The Board") << "the old settings stay";
}

TEST_F(SetupRun, MenuRunEndsWithStatusOneWhenTheColoursOrTheTableCouldNotSave) {
    struct Lost {
        const char* name;
        const char* keys;
    };
    const Lost cases[] = {
        {"the box editor", "3 Esc Space 4"},  // Esc saves; Space acknowledges the report
        {"the table", "2 F2 Esc Enter 4"},    // the painted record is written on leaving
    };
    for (const Lost& test : cases) {
        SCOPED_TRACE(test.name);
        pc::start_test();
        // Both files are written anew for each case, and before the limit starts, so that only the
        // run's own saves can fail.
        write_bytes(dir / "VORNEX.CFG", bytes_of(ConfigFile{}));
        write_bytes(dir / "VORNEX.DAT", bytes_of(make_record(0, "MAIN")));
        bench.press(test.keys);
        int status = 0;
        {
            const FileSizeLimit full_disk(64);
            status = run();
        }
        EXPECT_EQ(status, 1);
        EXPECT_TRUE(bench.keys.empty()) << "each report waited for its key";
        EXPECT_EQ(bench.failures.size(), 1u);
        // The closing line has to agree with the status, so a run that lost something must not
        // print the success text.
        EXPECT_TRUE(bench.stdout_text.ends_with("\nVORNEX is not wholly set up: some changes could not be saved.\n"))
            << bench.stdout_text;
        EXPECT_EQ(bench.stdout_text.find("is now set up"), std::string::npos) << "no claim that all was saved";
    }
}

// VORNEX.LCK removed under an open editor and the new one taken by another
// program: a save of the settings writes nothing and says so, as a record's would.
TEST_F(SetupRun, SettingsSaveWritesNothingWhenAnotherProgramHasTheLock) {
    const struct {
        const char* editor;
        void (*open)();
        std::string keys;  // the report's key last
        const char* lost;
    } cases[] = {
        {"the form", [] { setup::setup(); }, std::string(six_enters) + " Space", "settings are"},
        {"the box editor", setup::paintbox, "F2 Esc Space", "box colours are"},
    };
    ConfigFile saved{};
    set_text(saved.BBSName, "The Board");
    for (const auto& test : cases) {
        SCOPED_TRACE(test.editor);
        // This name begins the failure line expected below.
        pc::start_test("vornex-setup");
        setup::state = {};
        write_bytes(dir / "VORNEX.CFG", bytes_of(saved));
        pc::forget_lock_file();
        // The editors are opened without setup_main, so the test takes the writer lock for them.
        // The order matters: the lock is taken first and its file replaced afterwards, so the
        // editor starts out as a holder and finds the other program only when it saves.
        pc::LockHolder holder;
        std::string why;
        ASSERT_EQ(pc::take_writer_lock(holder, why), pc::LockState::taken) << why;
        const int other = lock_file_made_again("gleantor");
        ASSERT_GE(other, 0);
        bench.press(test.keys);
        test.open();
        EXPECT_TRUE(bench.keys.empty()) << "the report waited for its key";
        EXPECT_EQ(cfg(), bytes_of(saved));
        // This process plays the other program too, so the line names gleantor with the test's own
        // process id.
        EXPECT_EQ(bench.failures, std::vector<std::string>{"vornex-setup: " + pc::busy_line({"gleantor", getpid()}) + "; the " +
                                                          test.lost + " not saved"});
        EXPECT_TRUE(setup::state.changes_lost) << "the run ends with status 1";
        // Both locks are given up and the lock file forgotten, so the next case can take the lock
        // afresh.
        close(other);
        pc::release_writer_lock();
        pc::forget_lock_file();
    }
}

// At "being edited by ...", W waits for the files in either case: Caps Lock
// may be on. Esc then goes back from the wait.
TEST_F(SetupRun, WaitIsChosenInEitherCase) {
    write_bytes(dir / "VORNEX.CFG", bytes_of(ConfigFile{}));
    for (const char* wait : {"w", "W"}) {
        SCOPED_TRACE(wait);
        pc::start_test("vornex-setup");
        setup::state = {};
        pc::forget_lock_file();
        // Taken before the run, so that choice 2 finds the files in use. The wait key then starts
        // the wait, Esc goes back to the menu and 4 leaves.
        const int other = lock_file_made_again("gleantor");
        ASSERT_GE(other, 0);
        bench.press(std::string("2 ") + wait + " Esc 4");
        run();
        EXPECT_TRUE(bench.keys.empty());
        bool waited = false;
        std::array<char, pc::screen_cols> buffer;
        // The wait is one screen among several, so the reads are searched for it one after
        // another, with the same buffer for each row.
        for (const auto& read : bench.reads)
            waited = waited || pc::row_text(read.screen, 22, buffer).find("Waiting for it to end") != std::string_view::npos;
        EXPECT_TRUE(waited) << "the key did not choose Wait";
        close(other);
        pc::forget_lock_file();
    }
}

// No typed change is lost here, yet the status is still 1, and the closing line names the lock
// instead of unsaved changes.
TEST_F(SetupRun, MenuRunEndsWithStatusOneWhenTheLockFileCannotBeLocked) {
    write_bytes(dir / "VORNEX.CFG", bytes_of(ConfigFile{}));
    fs::create_directory(dir / "VORNEX.LCK");  // no file to lock
    // The 2 runs into the lock, Space acknowledges the report and 4 leaves, so a failed lock leads
    // back to the menu rather than ending the run.
    bench.press("2 Space 4");
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(bench.failures.size(), 1u);
    EXPECT_TRUE(bench.stdout_text.ends_with("\nVORNEX is not wholly set up: VORNEX.LCK could not be locked.\n"))
        << bench.stdout_text;
}

}  // namespace
}  // namespace vx::test
