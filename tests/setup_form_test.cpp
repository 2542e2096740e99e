/*
 * Runs the settings form, setup::setup, by itself and checks the VORNEX.CFG it writes to the
 * current folder. Six Enters take the form through its fields and save, keeping the defaults on a
 * first run or the values of an existing file. The header and footer defaults are built from the
 * current folder as a drive path, so a test enters its folder and maps its drives before it starts
 * the form. They stay empty when the path is too long, the folder is gone or no drive contains it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "session.h"
#include "setup.h"
#include "setup_state.h"
#include "test_bench.h"
#include "test_support.h"

namespace vx::test {
namespace {

const char* const six_enters = "Enter Enter Enter Enter Enter Enter";

class SettingsForm : public ScratchDir {
protected:
    void SetUp() override {
        ScratchDir::SetUp();
        setup::state = {};
    }
    void TearDown() override {
        // The environment belongs to the whole process, so a mapping left here would reach the
        // tests that follow.
        unsetenv("VORNEX_DRIVE_D");
        ScratchDir::TearDown();
    }
    pc::TestBench& bench = pc::start_test();
    // The form saves to the current folder and derives its defaults from it, so this has to come
    // before setup.
    void in(const fs::path& folder) {
        fs::create_directories(folder);
        fs::current_path(folder);
    }
    ConfigFile saved(const fs::path& folder) {
        const std::string bytes = read_bytes(folder / "VORNEX.CFG");
        EXPECT_EQ(bytes.size(), sizeof(ConfigFile));
        return record_from<ConfigFile>(bytes);
    }
};

TEST_F(SettingsForm, FirstRunInAFolderWritesTheDefaults) {
    in(dir / "MENUS");
    bench.press(six_enters);
    EXPECT_TRUE(setup::setup());
    const ConfigFile cfg = saved(dir / "MENUS");
    EXPECT_EQ(text_of(cfg.CnamesAtLoc), "C:\\PCB\\MAIN\\CNAMES.@@@");
    EXPECT_EQ(text_of(cfg.CNFNLoc), "C:\\PCB\\GEN\\CNFN");
    EXPECT_EQ(text_of(cfg.BBSName), "");
    EXPECT_EQ(text_of(cfg.TopFile), "C:\\MENUS\\HEADER.MSG");
    EXPECT_EQ(text_of(cfg.PageSep), "@MORE@@CLS@");
    EXPECT_EQ(text_of(cfg.BotFile), "C:\\MENUS\\FOOTER.MSG");
    // Five bytes take in the closing NUL as well as the four characters of the code.
    for (auto colour : config_colour_fields) EXPECT_EQ(std::string(cfg.*colour, 5), std::string("@X07", 5));
    EXPECT_EQ(get(cfg.Totals), 1);
    EXPECT_EQ(bytes_of(cfg), bytes_of(setup::state.config)) << "what was written is what the program holds";
}

TEST_F(SettingsForm, HeaderAndFooterInTheRootOfADrive) {
    for (const char drive : {'C', 'D'}) {
        // D's folder lies inside C's, so in the second pass both drives contain the current folder
        // and the inner one has to win. In a root the name follows the drive's own backslash, with
        // no second one.
        const fs::path root = drive == 'C' ? dir : dir / "d";
        in(root);
        setenv("VORNEX_DRIVE_D", (dir / "d").c_str(), 1);
        pc::start_test().press(six_enters);
        setup::setup();
        const ConfigFile cfg = saved(root);
        EXPECT_EQ(text_of(cfg.TopFile), std::string(1, drive) + ":\\HEADER.MSG");
        EXPECT_EQ(text_of(cfg.BotFile), std::string(1, drive) + ":\\FOOTER.MSG");
    }
}

TEST_F(SettingsForm, DefaultsThatWouldNotFitAreLeftEmpty) {
    // "C:\", 25 characters of folders and "\HEADER.MSG" make 39; one more is too many.
    const fs::path parent = dir / "FOLDER1" / "FOLDER2";
    // FOLDER1\FOLDER2\FOLDER3XY is 7 + 1 + 7 + 1 + 9 = 25 characters; the Z makes it 26 and the
    // whole path 40. HEADER.MSG and FOOTER.MSG are equally long, so both defaults fit or neither
    // does.
    for (const auto& [folder, fitting] :
         {std::pair{parent / "FOLDER3XY", true}, std::pair{parent / "FOLDER3XYZ", false}}) {
        in(folder);
        pc::start_test().press(six_enters);
        setup::setup();
        const ConfigFile cfg = saved(folder);
        EXPECT_EQ(text_of(cfg.TopFile).empty(), !fitting) << text_of(cfg.TopFile);
        EXPECT_EQ(text_of(cfg.BotFile).empty(), !fitting) << text_of(cfg.BotFile);
    }
}

TEST_F(SettingsForm, DefaultsInAFolderThatIsGoneAreLeftEmpty) {
    in(dir / "GONE");
    fs::remove(dir / "GONE");  // the current directory no longer has a name
    bench.press(six_enters);
    bench.press("Space");  // the failed save's report
    EXPECT_FALSE(setup::setup());
    // Read from the program's state because the save failed and there is no file to look at.
    EXPECT_EQ(text_of(setup::state.config.TopFile), "");
    EXPECT_EQ(text_of(setup::state.config.BotFile), "");
}

TEST_F(SettingsForm, DefaultsOutsideEveryDriveAreLeftEmpty) {
    fs::create_directories(dir / "c");
    // Drive C now begins one level below the current folder, which leaves that folder outside it.
    setenv("VORNEX_DRIVE_C", (dir / "c").c_str(), 1);
    in(dir);  // short enough that a wrong default would fit its field
    bench.press(six_enters);
    setup::setup();
    const ConfigFile cfg = saved(dir);
    EXPECT_EQ(text_of(cfg.TopFile), "");
    EXPECT_EQ(text_of(cfg.BotFile), "");
}

TEST_F(SettingsForm, SixEntersKeepAnExistingFile) {
    ConfigFile old{};
    std::memset(&old, 'q', sizeof old);  // bytes behind each text's NUL stay as they were
    set_text(old.CnamesAtLoc, "D:\\BBS\\CNAMES.@@@");
    set_text(old.BBSName, "lower case Board");
    set_text(old.CNFNLoc, "D:\\BBS\\GEN\\CNFN");
    set_text(old.TopFile, "");
    set_text(old.PageSep, "@PAUSE@");
    set_text(old.BotFile, "D:\\BBS\\END.MSG");
    for (auto colour : config_colour_fields) std::memcpy(old.*colour, "@X1E", 5);
    std::memcpy(old.TotText, "@XF0", 5);
    set(old.Totals, 9);
    write_bytes(dir / "VORNEX.CFG", bytes_of(old));
    bench.press(six_enters);
    EXPECT_TRUE(setup::setup());
    // Totals is the one field the form sets by itself, here from 9 to 1; every other byte has to
    // survive.
    ConfigFile expected = old;
    set(expected.Totals, 1);
    EXPECT_EQ(read_bytes(dir / "VORNEX.CFG"), bytes_of(expected));
}

TEST_F(SettingsForm, CapitalsOnlyInPaths) {
    // Passes the two path fields ahead of the board's name, which is third.
    bench.press("Enter Enter");
    bench.type("my bbs");
    bench.press("Enter Enter");
    // Typing overwrites, so six characters replace "@MORE@" and the default's "@CLS@" stays behind
    // them.
    bench.type("@more@");
    bench.press("Enter");
    bench.type("d:\\x");
    // Typing "d:\x" over "C:\FOOTER.MSG" leaves nine old characters, "OOTER.MSG". There are more
    // Dels than that, and the extra ones do nothing at the end of the text.
    bench.press("Del Del Del Del Del Del Del Del Del Del Del Del Del Del Del Del Del Del Enter");
    setup::setup();
    const ConfigFile cfg = saved(dir);
    EXPECT_EQ(text_of(cfg.BBSName), "my bbs");
    EXPECT_EQ(text_of(cfg.PageSep), "@more@@CLS@");
    EXPECT_EQ(text_of(cfg.BotFile), "D:\\X");
}

}  // namespace
}  // namespace vx::test
