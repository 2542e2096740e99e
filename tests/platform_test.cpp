#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "child.h"
#include "console.h"
#include "dos_file.h"
#include "dos_path.h"
#include "hangup_save.h"
#include "keyboard.h"
#include "key_decoder.h"
#include "run_state.h"
#include "screen.h"
#include "session.h"
#include "test_bench.h"
#include "test_support.h"

namespace vx::test {
namespace {

using PathTest = ScratchDir;

TEST_F(PathTest, ResolvesDosNamesOnMappedDrives) {
    write_bytes(dir / "PCB/Main/Blt.lst", "x");
    write_bytes(dir / "PCB/both.txt", "lower");
    write_bytes(dir / "PCB/BOTH.TXT", "upper");
    write_bytes(dir / "PCB/Both.txt", "mixed");
    fs::create_directories(dir / "other/sub");
    write_bytes(dir / "other/sub/f.dat", "y");
    setenv("VORNEX_DRIVE_D", (dir / "other").c_str(), 1);
    fs::current_path(dir / "PCB");
    const std::string c = dir.string();

    const struct {
        const char* dos;
        std::optional<std::string> host;
    } cases[] = {
        {"C:\\PCB\\MAIN\\BLT.LST", c + "/PCB/Main/Blt.lst"},
        {"c:/pcb/main/blt.lst", c + "/PCB/Main/Blt.lst"},
        {"C:\\PCB\\both.txt", c + "/PCB/both.txt"},          // an exact match first
        {"C:\\PCB\\BoTh.TxT", c + "/PCB/BOTH.TXT"},          // else the first in byte order
        {"MAIN\\BLT.LST", c + "/PCB/Main/Blt.lst"},          // relative to the current directory
        {"\\PCB\\MAIN\\BLT.LST", c + "/PCB/Main/Blt.lst"},   // rooted on the current drive
        {"C:MAIN\\BLT.LST", c + "/PCB/Main/Blt.lst"},        // the current directory of drive C:
        {"..\\PCB\\.\\MAIN\\BLT.LST", c + "/PCB/Main/Blt.lst"},
        {"C:\\..\\..\\PCB\\MAIN\\BLT.LST", c + "/PCB/Main/Blt.lst"},  // ".." stops at the root
        {"D:\\SUB\\F.DAT", c + "/other/sub/f.dat"},
        {"D:SUB\\F.DAT", c + "/other/sub/f.dat"},            // another drive starts at its root
        {"C:\\PCB\\NEW.Txt", c + "/PCB/NEW.Txt"},            // a new file keeps its name as written
        {"E:\\PCB\\BLT.LST", std::nullopt},                  // an unmapped drive
        {"C:\\NOPE\\BLT.LST", std::nullopt},                 // a missing folder on the way
        {"C:\\PCB\\BOTH.TXT\\X", std::nullopt},              // a file used as a folder
        {"", std::nullopt},
    };
    for (const auto& test : cases) EXPECT_EQ(pc::to_host_path(test.dos), test.host) << test.dos;
    unsetenv("VORNEX_DRIVE_D");
}

TEST_F(PathTest, DriveCIsTheHostRootUnlessMapped) {
    unsetenv("VORNEX_DRIVE_C");
    EXPECT_EQ(pc::to_host_path("C:\\ETC\\HOSTNAME").value_or(""), "/etc/hostname");
}

TEST_F(PathTest, CurrentDirectoryInDosForm) {
    fs::create_directories(dir / "Bbs/vornex");
    fs::current_path(dir / "Bbs/vornex");
    EXPECT_EQ(pc::current_dos_directory(), "C:\\BBS\\VORNEX");
    fs::current_path(dir);
    EXPECT_EQ(pc::current_dos_directory(), "C:\\");
}

using FileTest = ScratchDir;

TEST_F(FileTest, FolderIsNeverOpenedAsAFile) {
    fs::create_directories(dir / "LISTS");
    pc::DosFile file;
    for (auto mode : {pc::OpenMode::read, pc::OpenMode::read_write, pc::OpenMode::create_keep, pc::OpenMode::replace})
        EXPECT_FALSE(pc::dos_open(file, "LISTS", mode));
}

TEST_F(FileTest, WritingANameOfAnotherCaseWritesThatFile) {
    write_bytes(dir / "Cnfn.Txt", "old");
    pc::DosFile file;
    ASSERT_TRUE(pc::dos_open(file, "CNFN.TXT", pc::OpenMode::create));
    EXPECT_TRUE(pc::dos_write(file, "new"));
    EXPECT_TRUE(pc::dos_close(file));
    EXPECT_EQ(read_bytes(dir / "Cnfn.Txt"), "new");
    EXPECT_FALSE(fs::exists(dir / "CNFN.TXT"));
}

TEST_F(FileTest, TextModeReading) {
    const struct {
        std::string raw, text;
    } cases[] = {
        {"ab\r\ncd\r\n", "ab\ncd\n"},
        {"ab\x1a" "cd", "ab"},
        {"\r\r\r", ""},
        {"\x1a", ""},
        {std::string(70000, 'x') + "\r\n" + std::string(70000, 'y'), std::string(70000, 'x') + "\n" + std::string(70000, 'y')},
    };
    for (const auto& test : cases) {
        write_bytes(dir / "T.TXT", test.raw);
        pc::DosFile file;
        ASSERT_TRUE(pc::dos_open(file, "T.TXT", pc::OpenMode::read, true));
        std::string got;
        char piece[7];
        std::size_t n;
        while ((n = pc::dos_read(file, piece, sizeof piece).num_bytes) > 0) got.append(piece, n);
        EXPECT_EQ(got, test.text);
        pc::dos_close(file);
    }
}

TEST_F(FileTest, TextModeWritingEndsLinesWithCrLf) {
    pc::DosFile file;
    ASSERT_TRUE(pc::dos_open(file, "OUT.TXT", pc::OpenMode::create, true));
    pc::dos_write(file, "one\ntwo");
    pc::dos_write(file, "\n\n");
    ASSERT_TRUE(pc::dos_close(file));
    EXPECT_EQ(read_bytes(dir / "OUT.TXT"), "one\r\ntwo\r\n\r\n");
}

TEST_F(FileTest, RecordsAtPositionsReadBackThroughTheSameHandle) {
    pc::DosFile file;
    ASSERT_TRUE(pc::dos_open(file, "R.DAT", pc::OpenMode::create_keep));
    pc::dos_seek(file, 10);
    pc::dos_write(file, "BBB");
    pc::dos_seek(file, 0);
    pc::dos_write(file, "AAA");
    char back[3];
    pc::dos_seek(file, 10);
    EXPECT_EQ(pc::dos_read(file, back, 3).num_bytes, 3u);
    EXPECT_EQ(std::string(back, 3), "BBB");
    EXPECT_EQ(pc::dos_read(file, back, 3).num_bytes, 0u);  // the end
    ASSERT_TRUE(pc::dos_close(file));
    EXPECT_EQ(read_bytes(dir / "R.DAT"), std::string("AAA\0\0\0\0\0\0\0BBB", 13));
    // Opening again without truncating keeps every byte.
    ASSERT_TRUE(pc::dos_open(file, "r.dat", pc::OpenMode::create_keep));
    EXPECT_EQ(pc::dos_size(file), 13);
    pc::dos_close(file);
}

TEST_F(FileTest, ReplacementLeavesTheOldFileUntilComplete) {
    write_bytes(dir / "MENU", "old menu");
    chmod((dir / "MENU").c_str(), 0640);
    pc::DosFile file;
    ASSERT_TRUE(pc::dos_open(file, "menu", pc::OpenMode::replace));
    pc::dos_write(file, "new");
    EXPECT_EQ(read_bytes(dir / "MENU"), "old menu");
    pc::dos_abandon(file);
    EXPECT_EQ(read_bytes(dir / "MENU"), "old menu");

    ASSERT_TRUE(pc::dos_open(file, "menu", pc::OpenMode::replace));
    pc::dos_write(file, "new");
    ASSERT_TRUE(pc::dos_close(file));
    EXPECT_EQ(read_bytes(dir / "MENU"), "new");
    EXPECT_EQ(fs::status(dir / "MENU").permissions(), fs::perms(0640));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(FileTest, ReplacementWhoseFolderVanishesFails) {
    pc::DosFile file;
    ASSERT_TRUE(pc::dos_open(file, "GEN\\MENU", pc::OpenMode::replace) == false);
    fs::create_directories(dir / "GEN");
    ASSERT_TRUE(pc::dos_open(file, "GEN\\MENU", pc::OpenMode::replace));
    pc::dos_write(file, "text");
    fs::remove_all(dir / "GEN");
    EXPECT_FALSE(pc::dos_close(file));
}

std::string row_of(const pc::Screen& s, int row) {
    std::array<char, pc::screen_cols> buffer;
    return std::string(pc::row_text(s, row, buffer));
}

TEST(ScreenModel, WritesWrapsAndScrolls) {
    pc::Screen s;
    s.attr = 0x1E;
    pc::clear_screen(s);
    pc::move_cursor(s, 78, 1);
    pc::write_text(s, "abcd");
    EXPECT_EQ(row_of(s, 1).substr(77), "abc");
    EXPECT_EQ(row_of(s, 2).substr(0, 2), "d ");
    EXPECT_EQ(s.col, 2);
    EXPECT_EQ(pc::cell_at(s, 1, 2).attr, 0x1E);

    pc::move_cursor(s, 80, 25);
    pc::write_text(s, "xy");  // the last cell, then a new bottom row
    EXPECT_EQ(row_of(s, 24).back(), 'x');
    EXPECT_EQ(row_of(s, 25)[0], 'y');
    EXPECT_EQ(row_of(s, 1).substr(0, 1), "d");  // row 2 moved up
    EXPECT_EQ(pc::cell_at(s, 80, 25).attr, 0x07);

    pc::move_cursor(s, 0, 5);  // off the screen: ignored
    EXPECT_EQ(s.row, 25);
}

TEST(ScreenModel, ClearToEndOfLineAndTeletype) {
    pc::Screen s;
    s.attr = 0x4F;
    pc::clear_screen(s);
    pc::write_text(s, "hello world");
    pc::move_cursor(s, 6, 1);
    s.attr = 0x0C;
    pc::clear_to_eol(s);
    EXPECT_EQ(row_of(s, 1), "hello" + std::string(75, ' '));
    EXPECT_EQ(pc::cell_at(s, 80, 1).attr, 0x0C);
    EXPECT_EQ(pc::cell_at(s, 5, 1).attr, 0x4F);

    pc::move_cursor(s, 1, 1);
    pc::write_teletype(s, "AB\nC");  // keeps each cell's attribute; LF starts a line
    EXPECT_EQ(row_of(s, 1).substr(0, 5), "ABllo");
    EXPECT_EQ(pc::cell_at(s, 1, 1).attr, 0x4F);
    EXPECT_EQ(row_of(s, 2)[0], 'C');
    EXPECT_EQ(s.col, 2);
}

TEST(KeyDecoder, TerminalSequencesBecomePcKeys) {
    const struct {
        std::string bytes;
        std::vector<int> codes;
    } cases[] = {
        {"a", {'a'}}, {"\r", {13}}, {"\n", {13}}, {"\x7f", {8}}, {"\b", {8}}, {"\t", {9}},
        {"\x1bOP", {0, 59}}, {"\x1b[11~", {0, 59}}, {"\x1bOS", {0, 62}},
        {"\x1b[15~", {0, 63}}, {"\x1b[17~", {0, 64}}, {"\x1b[18~", {0, 65}}, {"\x1b[19~", {0, 66}},
        {"\x1b[H", {0, 71}}, {"\x1b[1~", {0, 71}}, {"\x1b[A", {0, 72}}, {"\x1bOA", {0, 72}},
        {"\x1b[5~", {0, 73}}, {"\x1b[D", {0, 75}}, {"\x1b[C", {0, 77}}, {"\x1b[F", {0, 79}},
        {"\x1b[4~", {0, 79}}, {"\x1b[B", {0, 80}}, {"\x1b[6~", {0, 81}}, {"\x1b[2~", {0, 82}},
        {"\x1b[3~", {0, 83}}, {"\x1b[20~", {0, 67}},
        {"\x1b[21~", {0, 68}}, {"\x1b[23~", {0, 133}}, {"\x1b[24~", {0, 134}}, {"\x1b", {27}}, {"\x1b[99~", {}}, {"\xc3\xa9", {0x82}},
        // The Linux console's F1-F5.
        {"\x1b[[A", {0, 59}}, {"\x1b[[B", {0, 60}}, {"\x1b[[C", {0, 61}}, {"\x1b[[D", {0, 62}}, {"\x1b[[E", {0, 63}},
        // The keypad in application mode: 7 8 9 / 4 6 / 1 2 3 / 0 . and Enter, + - * /.
        {"\x1bOw", {0, 71}}, {"\x1bOx", {0, 72}}, {"\x1bOy", {0, 73}}, {"\x1bOt", {0, 75}}, {"\x1bOv", {0, 77}},
        {"\x1bOq", {0, 79}}, {"\x1bOr", {0, 80}}, {"\x1bOs", {0, 81}}, {"\x1bOp", {0, 82}}, {"\x1bOn", {0, 83}},
        {"\x1bOM", {13}}, {"\x1bOk", {'+'}}, {"\x1bOm", {'-'}}, {"\x1bOj", {'*'}}, {"\x1bOo", {'/'}},
        // Alt with a letter or digit, either case: the PC's extended key; Alt with anything else is nothing.
        {"\033q", {0, 16}}, {"\033p", {0, 25}}, {"\033a", {0, 30}}, {"\033L", {0, 38}}, {"\033z", {0, 44}},
        {"\033x", {0, 45}}, {"\033m", {0, 50}}, {"\0331", {0, 120}}, {"\0339", {0, 128}}, {"\0330", {0, 129}},
        {"\033;", {}}, {"\033 ", {}},
    };
    for (const auto& test : cases) {
        const auto key = pc::decode_key(test.bytes, true);
        EXPECT_EQ(key.consumed, test.bytes.size()) << testing::PrintToString(test.bytes);
        EXPECT_EQ(std::vector<int>(key.codes.begin(), key.codes.begin() + static_cast<long>(key.count)), test.codes)
            << testing::PrintToString(test.bytes);
    }
}

TEST(KeyDecoder, MouseReportsInSgrForm) {
    using Kind = pc::MouseEvent::Kind;
    const struct {
        std::string bytes;
        std::optional<pc::MouseEvent> event;  // none: the report is dropped whole
    } cases[] = {
        {"\x1b[<0;10;5M", pc::MouseEvent{Kind::click, 10, 5}},
        {"\x1b[<0;180;120M", pc::MouseEvent{Kind::click, 180, 120}},  // no limit at 223, as the old form had
        {"\x1b[<4;3;4M", pc::MouseEvent{Kind::click, 3, 4}},          // with Shift
        {"\x1b[<64;1;2M", pc::MouseEvent{Kind::wheel_up, 1, 2}},
        {"\x1b[<65;1;2M", pc::MouseEvent{Kind::wheel_down, 1, 2}},
        {"\x1b[<0;10;5m", std::nullopt},   // the release
        {"\x1b[<2;10;5M", std::nullopt},   // the right button
        {"\x1b[<32;10;5M", std::nullopt},  // a drag
        {"\x1b[<0;10M", std::nullopt},
    };
    for (const auto& test : cases) {
        const auto key = pc::decode_key(test.bytes, false);
        EXPECT_EQ(key.consumed, test.bytes.size()) << testing::PrintToString(test.bytes);
        EXPECT_EQ(key.mouse, test.event) << testing::PrintToString(test.bytes);
        EXPECT_EQ(key.count, test.event ? 2u : 0u) << testing::PrintToString(test.bytes);
        if (test.event) {
            EXPECT_EQ(key.codes[1], pc::scan_code(pc::Key::mouse));
        }
    }
    // A report cut short waits for the rest, and a key after it is its own.
    EXPECT_EQ(pc::decode_key("\x1b[<0;10", false).consumed, 0u);
    EXPECT_EQ(pc::decode_key("\x1b[<64;1;1Mq", false).consumed, 10u);
}

// Whole keys without a PC code are told apart from what is no key at all, so
// that a pager can take any key.
TEST(KeyDecoder, KeysWithoutAPcCode) {
    const struct {
        std::string bytes;
        bool unnamed;
    } cases[] = {
        {"\x1b[1;5A", true}, {"\x1b[99~", true}, {"\x1b;", true}, {"\xe2\x82\xac", true},
        {"\x1b[<0;10;5m", false},  // a mouse release
        {"\x1b[1", false},         // cut short
        {"\x1b[A", false}, {"a", false},
    };
    for (const auto& test : cases) {
        const auto key = pc::decode_key(test.bytes, true);
        EXPECT_EQ(key.consumed, test.bytes.size()) << testing::PrintToString(test.bytes);
        EXPECT_EQ(key.unnamed, test.unnamed) << testing::PrintToString(test.bytes);
    }
}

TEST(KeyDecoder, WaitsForTheRestOfASequence) {
    EXPECT_EQ(pc::decode_key("\x1b", false).consumed, 0u);
    EXPECT_EQ(pc::decode_key("\x1b[1", false).consumed, 0u);
    EXPECT_EQ(pc::decode_key("\x1b[1", true).consumed, 3u);
    const auto esc_then_control = pc::decode_key("\x1b\r", false);
    EXPECT_EQ(esc_then_control.consumed, 1u);
    EXPECT_EQ(esc_then_control.codes[0], 27);
    const auto two = pc::decode_key("\x1b[Aq", false);
    EXPECT_EQ(two.consumed, 3u);
}

TEST(Console, StandardOutputOnTheBenchAndTheScreen) {
    auto& bench = pc::start_test();
    pc::clrscr();
    pc::out("Checking data files...\n");
    pc::out_printf("%s!", "done");
    EXPECT_EQ(bench.stdout_text, "Checking data files...\ndone!");
    EXPECT_EQ(row_of(pc::pc_screen(), 2).substr(0, 5), "done!");
}

// A name from the data goes to standard error with every byte that a terminal
// would take as a control, or could not show as text, written out as \xNN.
TEST(Console, FailureLinesSendNoControls) {
    const struct {
        std::string text, noted;
    } cases[] = {
        {"C:\\\x1b]0;PWN\a\x1b[2J", "C:\\\\x1b]0;PWN\\x07\\x1b[2J"},
        {std::string("tab\tCR\rLF\nDEL\x7fNUL") + '\0', "tab\\x09CR\\x0dLF\\x0aDEL\\x7fNUL\\x00"},
        {"caf\xc3\xa9 \xe2\x96\x88 \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x96\x88 \xf0\x9f\x98\x80"},  // UTF-8 stays
        {"\xc2\x9b" "2J", "\\xc2\\x9b2J"},               // a C1 control, as UTF-8
        {"\x82\x9b" "2J", "\\x82\\x9b2J"},               // code page 437 bytes, no UTF-8
        {"\xc0\xaf \xed\xa0\x80 \xe2\x96", "\\xc0\\xaf \\xed\\xa0\\x80 \\xe2\\x96"},  // overlong, surrogate, cut short
    };
    for (const auto& test : cases) {
        auto& bench = pc::start_test("gleantor");
        pc::note_failure(test.text);
        EXPECT_EQ(bench.failures, std::vector<std::string>{"gleantor: " + test.noted}) << test.noted;
    }
}

struct ChildTest : ScratchDir {
    // A program of its own, with the real handlers, running child-stub as
    // `how`; its process id and the stub's, once the stub has started.
    std::pair<pid_t, pid_t> program_with_stub(const char* how) {
        setenv("VORNEX_CHILD_TEST", how, 1);
        const pid_t program = fork();
        if (program == 0) {
            pc::detail::install_signal_handlers();
            _exit(pc::run_program("child-stub"));
        }
        for (int tick = 0; tick < 200 && !fs::exists(dir / "child.pid"); ++tick)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return {program, std::stoi(read_bytes(dir / "child.pid"))};
    }
};

TEST_F(ChildTest, ProgramsBesideThisOneRunByName) {
    pc::stop_test();
    const std::string beside = fs::read_symlink("/proc/self/exe").parent_path().string() + "/";
    const struct {
        const char* name;
        int status;
        std::string failure;
    } cases[] = {
        // The scanner finds no settings here, so it ends with status 1.
        {"gleantor", 1, beside + "gleantor ended with exit status 1"},
        {"no-such-program", -1, beside + "no-such-program: No such file or directory"},
        {"../bin/gleantor", -1, "\"../bin/gleantor\" is no program name"},
        {"", -1, "\"\" is no program name"},
        {"child-stub", 2, beside + "child-stub ended with exit status 2"},
    };
    // The scanner runs as without a terminal, so that it never draws on the one running the tests.
    const char* term = std::getenv("TERM");
    const std::string saved_term = term != nullptr ? term : "";
    setenv("TERM", "dumb", 1);
    for (const auto& test : cases) {
        EXPECT_EQ(pc::run_program(test.name), test.status) << test.name;
        EXPECT_EQ(pc::last_run_failure(), test.failure) << test.name;
    }
    if (term != nullptr) setenv("TERM", saved_term.c_str(), 1);
    else unsetenv("TERM");
    setenv("VORNEX_CHILD_TEST", "killed", 1);
    EXPECT_EQ(pc::run_program("child-stub"), -1);
    EXPECT_EQ(pc::last_run_failure(), beside + "child-stub was ended by signal 9 (Killed)");
    unsetenv("VORNEX_CHILD_TEST");
    // Never from the current directory.
    write_bytes(dir / "local-program", "#!/bin/sh\nexit 3\n");
    fs::permissions(dir / "local-program", fs::perms::owner_all);
    EXPECT_EQ(pc::run_program("local-program"), -1);
}

TEST_F(ChildTest, SignalsWhileAChildRuns) {
    pc::stop_test();
    // As in an interactive shell's foreground job, whatever ran this test.
    const auto old_int = signal(SIGINT, SIG_DFL);
    const auto old_quit = signal(SIGQUIT, SIG_DFL);
    setenv("VORNEX_CHILD_TEST", "killed", 1);
    EXPECT_EQ(pc::run_program("child-stub"), -1);
    // The child interrupts this process as Ctrl-C would: this one carries on,
    // and the child had Ctrl-C and Ctrl-\ at their defaults.
    setenv("VORNEX_CHILD_TEST", "interrupt", 1);
    EXPECT_EQ(pc::run_program("child-stub"), 0);
    struct sigaction after {};
    sigaction(SIGINT, nullptr, &after);
    EXPECT_EQ(after.sa_handler, SIG_DFL);
    unsetenv("VORNEX_CHILD_TEST");
    signal(SIGINT, old_int);
    signal(SIGQUIT, old_quit);
}

TEST_F(ChildTest, ASignalThatEndsTheParentEndsTheChildToo) {
    pc::stop_test();
    // A child orphaned when the parent ends would be this process's to wait for.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    setenv("VORNEX_CHILD_TEST", "end-parent", 1);
    const pid_t parent = fork();
    if (parent == 0) {
        pc::detail::install_signal_handlers();
        _exit(pc::run_program("child-stub"));
    }
    int status = 0;
    ASSERT_EQ(waitpid(parent, &status, 0), parent);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    // The parent waited for its child before it ended: no orphan is left here.
    EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1) << "the child outlived its parent";
    prctl(PR_SET_CHILD_SUBREAPER, 0);
    unsetenv("VORNEX_CHILD_TEST");
}

// A hangup held for an open editor's save must reach a key reader that sits in
// poll, even when the signal lands on another of the program's threads, and
// the hangup that follows it (the kernel's, after the shell's) must wait for
// the save to finish.
TEST_F(ChildTest, HeldHangupWakesTheReaderAndWaitsForTheSave) {
    pc::stop_test();
    const struct {
        const char* name;
        bool on_other_thread;
        bool second_during_save;
    } cases[] = {{"on another thread", true, false}, {"a second one during the save", false, true}};
    for (const auto& test : cases) {
        fs::remove(dir / "saved");
        fs::remove(dir / "reading");
        int keys[2];
        ASSERT_EQ(pipe(keys), 0);  // no key ever comes, and no end of input either
        const pid_t program = fork();
        ASSERT_GE(program, 0);
        if (program == 0) {
            dup2(keys[0], STDIN_FILENO);
            pc::detail::install_signal_handlers();
            if (test.on_other_thread) {
                std::thread([] {
                    for (;;) pause();
                }).detach();
                sigset_t term;
                sigemptyset(&term);
                sigaddset(&term, SIGHUP);
                pthread_sigmask(SIG_BLOCK, &term, nullptr);  // so the hangup goes to the other thread
            }
            const pc::SaveOnHangup save([&] {
                if (test.second_during_save) raise(SIGHUP);
                write_bytes(dir / "saved", "yes");
            });
            write_bytes(dir / "reading", "");
            pc::read_key();
            _exit(3);
        }
        for (int tick = 0; tick < 200 && !fs::exists(dir / "reading"); ++tick)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        kill(program, SIGHUP);
        int status = 0;
        pid_t done = 0;
        for (int tick = 0; tick < 1000 && (done = waitpid(program, &status, WNOHANG)) == 0; ++tick)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (done == 0) {
            kill(program, SIGKILL);
            waitpid(program, &status, 0);
        }
        close(keys[0]);
        close(keys[1]);
        EXPECT_NE(done, 0) << test.name << ": the reader slept through the held hangup";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGHUP) << test.name;
        EXPECT_TRUE(fs::exists(dir / "saved")) << test.name << ": the save did not finish";
    }
}

// An editor opened from another (the box editor from the table) sets its own
// save; once it closes, a hangup saves the outer one's work again.
TEST(HangupSave, InnerSaveGivesBackTheOneItReplaced) {
    std::string saved;
    {
        const pc::SaveOnHangup table([&] { saved += "table"; });
        { const pc::SaveOnHangup boxes([&] { saved += "boxes"; }); }
        pc::detail::run_save_before_end();
    }
    EXPECT_EQ(saved, "table");
    pc::detail::run_save_before_end();  // nothing left set once the table has closed
    EXPECT_EQ(saved, "table");
}

// A parent killed outright (kill -9) handles nothing: the child is still told to end.
TEST_F(ChildTest, ChildOfAKilledParentEnds) {
    pc::stop_test();
    // The orphan comes to this process, to be waited for.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    const auto [program, stub] = program_with_stub("linger");
    ASSERT_GT(program, 0);
    kill(program, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(program, &status, 0), program);
    // Left alone, the stub would linger ten seconds and end with status 4.
    ASSERT_EQ(waitpid(stub, &status, 0), stub);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child outlived its parent";
    EXPECT_EQ(read_bytes(dir / "child.ended"), "SIGTERM");
    prctl(PR_SET_CHILD_SUBREAPER, 0);
    unsetenv("VORNEX_CHILD_TEST");
}

// SIGTERM to a program while its child runs: the child is asked to end too,
// or killed when it does not, before the program ends of the signal.
TEST_F(ChildTest, EndingSignalReachesTheChild) {
    pc::stop_test();
    const struct {
        const char* stub;
        std::string stub_saw;
    } cases[] = {{"linger", "SIGTERM"}, {"stubborn", ""}};
    for (const auto& test : cases) {
        fs::remove(dir / "child.pid");
        fs::remove(dir / "child.ended");
        const auto [program, stub] = program_with_stub(test.stub);
        ASSERT_GT(program, 0);
        kill(program, SIGTERM);
        int status = 0;
        ASSERT_EQ(waitpid(program, &status, 0), program);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << test.stub;
        EXPECT_EQ(kill(stub, 0), -1) << test.stub << ": the child outlived its parent";
        EXPECT_EQ(fs::exists(dir / "child.ended") ? read_bytes(dir / "child.ended") : "", test.stub_saw) << test.stub;
    }
    unsetenv("VORNEX_CHILD_TEST");
}

}  // namespace
}  // namespace vx::test
