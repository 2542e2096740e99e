#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>

#include "data_lock.h"
#include "generator.h"
#include "scanner.h"
#include "stalled_reader.h"
#include "test_bench.h"
#include "test_support.h"

namespace vx::test {

using LockTest = ScratchDir;

// The lock a parent hands on is taken only from VORNEX.LCK of this folder,
// open for writing and holding the writer's lock; anything else is left be.
TEST_F(LockTest, HandedLockIsTakenOnlyFromTheLockFileThatHoldsIt) {
    write_bytes(dir / "VORNEX.DAT", "");
    write_bytes(dir / "VORNEX.LCK", "");
    fs::create_directory(dir / "ELSEWHERE");
    write_bytes(dir / "ELSEWHERE/VORNEX.LCK", "");
    const struct {
        const char* name;
        const char* file;
        int mode;
        bool locked;
        bool adopted;
    } cases[] = {
        {"the lock file holding it", "VORNEX.LCK", O_RDWR, true, true},
        {"the lock file not locked", "VORNEX.LCK", O_RDWR, false, false},
        {"the lock file read-only", "VORNEX.LCK", O_RDONLY, false, false},
        {"another file", "VORNEX.DAT", O_RDWR, true, false},
        {"another folder's lock file", "ELSEWHERE/VORNEX.LCK", O_RDWR, true, false},
    };
    for (const auto& test : cases) {
        pc::forget_lock_file();
        const int parent = open((dir / test.file).c_str(), test.mode | O_CLOEXEC);
        ASSERT_GE(parent, 0) << test.name;
        if (test.locked) {
            ASSERT_TRUE(lock_writer_byte(parent)) << test.name;
        }
        const int handed = dup(parent);
        setenv("VORNEX_LOCK_FD", std::to_string(handed).c_str(), 1);
        EXPECT_EQ(pc::adopt_handed_writer_lock(), test.adopted) << test.name;
        EXPECT_EQ(std::getenv("VORNEX_LOCK_FD"), nullptr) << test.name;
        EXPECT_EQ(pc::writer_lock_held(), test.adopted) << test.name;
        if (test.adopted) {
            // Letting it go here would let it go for the parent as well.
            pc::release_writer_lock();
            const int other = open((dir / "VORNEX.LCK").c_str(), O_RDWR | O_CLOEXEC);
            EXPECT_FALSE(lock_writer_byte(other)) << test.name;
            close(other);
        }
        pc::forget_lock_file();
        if (!test.adopted) close(handed);
        close(parent);
    }
}

// A child killed in the middle of a write leaves the change lock on the
// shared open file; once it has ended, readers get in again.
TEST_F(LockTest, LockTakenBackFromAChildLeavesNoChangeLock) {
    pc::forget_lock_file();
    pc::LockHolder holder;
    std::string why;
    ASSERT_EQ(pc::take_writer_lock(holder, why), pc::LockState::taken) << why;
    const auto handed = pc::writer_lock_for_child();
    ASSERT_TRUE(handed);
    EXPECT_EQ(handed->variable, "VORNEX_LOCK_FD=" + std::to_string(handed->fd));
    struct flock change {};
    change.l_type = F_WRLCK;
    change.l_whence = SEEK_SET;
    change.l_start = 1;
    change.l_len = 1;
    ASSERT_EQ(fcntl(handed->fd, F_OFD_SETLK, &change), 0);
    EXPECT_TRUE(pc::take_writer_lock_back());
    const int reader = open((dir / "VORNEX.LCK").c_str(), O_RDONLY | O_CLOEXEC);
    change.l_type = F_RDLCK;
    EXPECT_EQ(fcntl(reader, F_OFD_SETLK, &change), 0);
    const int writer = open((dir / "VORNEX.LCK").c_str(), O_RDWR | O_CLOEXEC);
    EXPECT_FALSE(lock_writer_byte(writer));
    close(writer);
    close(reader);
    pc::release_writer_lock();
    pc::forget_lock_file();
}

// VORNEX.LCK removed and made again by another program while the child ran:
// the old file's lock keeps no one out, so it is not taken for the lock back.
TEST_F(LockTest, LockIsNotTakenBackOnARemovedFile) {
    pc::forget_lock_file();
    pc::LockHolder holder;
    std::string why;
    ASSERT_EQ(pc::take_writer_lock(holder, why), pc::LockState::taken) << why;
    const int other = lock_file_made_again("gleantor");
    ASSERT_GE(other, 0);
    EXPECT_FALSE(pc::take_writer_lock_back());
    EXPECT_FALSE(pc::writer_lock_held());
    close(other);
    pc::forget_lock_file();
}

// No entry, or one that names no descriptor: the scan takes the lock itself.
TEST_F(LockTest, NoHandedLockWithoutADescriptor) {
    for (const char* value : {static_cast<const char*>(nullptr), "", "x", "3x", "99999"}) {
        pc::forget_lock_file();
        if (value) setenv("VORNEX_LOCK_FD", value, 1);
        EXPECT_FALSE(pc::adopt_handed_writer_lock()) << (value ? value : "unset");
        EXPECT_EQ(std::getenv("VORNEX_LOCK_FD"), nullptr);
    }
}

// A reader that stalls keeps a writer out no longer than its patience, and is
// named; once it has gone the writer gets in.
TEST_F(LockTest, StalledReaderRefusesAWriterAndIsNamed) {
    pc::forget_lock_file();
    StalledReader reader;
    ASSERT_TRUE(reader.held);
    {
        const pc::ChangeLock writing(true, std::chrono::milliseconds(50));
        EXPECT_FALSE(writing.held);
        EXPECT_TRUE(writing.refused);
        EXPECT_EQ(writing.why, "VORNEX.DAT and VORNEX.CFG are being read by vornex, process " + std::to_string(reader.pid));
    }
    {
        // Readers share it.
        const pc::ChangeLock reading(false);
        EXPECT_TRUE(reading.held);
    }
    reader.end();
    const pc::ChangeLock writing(true, std::chrono::milliseconds(0));
    EXPECT_TRUE(writing.held);
    EXPECT_FALSE(writing.refused);
    pc::forget_lock_file();
}

// A reader that meets a writer halfway through its change waits for the
// change to end: it never reads a file half old and half new.
TEST_F(LockTest, ReaderWaitsForAWriterThatHoldsTheChangeLock) {
    pc::forget_lock_file();
    int ready[2];
    ASSERT_EQ(pipe2(ready, O_CLOEXEC), 0);
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        close(ready[0]);
        pc::forget_lock_file();
        {
            const pc::ChangeLock writing(true);
            char byte = writing.held ? 'y' : 'n';
            (void)!write(ready[1], &byte, 1);
            // Let go only once a reader waits on the lock (shown by /proc/locks
            // as "->"), or after ten seconds when none ever comes.
            struct stat lock_file {};
            stat("VORNEX.LCK", &lock_file);
            const std::string inode = ":" + std::to_string(lock_file.st_ino) + " ";
            for (int tick = 0; tick < 1000; ++tick) {
                std::ifstream locks("/proc/locks");
                bool waiter = false;
                for (std::string line; std::getline(locks, line);)
                    waiter = waiter || (line.find("->") != std::string::npos && line.find(inode) != std::string::npos);
                if (waiter) break;
                usleep(10000);
            }
            write_bytes("LET-GO", "");
        }
        _exit(0);
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    ASSERT_EQ(byte, 'y');
    {
        const pc::ChangeLock reading(false);
        EXPECT_TRUE(reading.held) << reading.why;
        EXPECT_TRUE(fs::exists(dir / "LET-GO")) << "the reader got in while the writer held the change lock";
    }
    kill(writer, SIGKILL);
    waitpid(writer, nullptr, 0);
    pc::forget_lock_file();
}

// VORNEX.LCK removed: a lock on the removed file keeps no one out, so the
// next take, or a holder's next write, locks the file named so now; a holder
// whose new file another program has, or made meanwhile, writes nothing.
TEST_F(LockTest, RemovedLockFileIsLockedAgainUnderItsName) {
    const auto lock_file = dir / "VORNEX.LCK";
    const auto named_file_is_locked = [&] {
        const int other = open(lock_file.c_str(), O_RDWR | O_CLOEXEC);
        const bool locked = other >= 0 && !lock_writer_byte(other);
        if (other >= 0) close(other);
        return locked;
    };
    pc::forget_lock_file();
    pc::LockHolder holder;
    std::string why;

    // Removed while this program sat between two takes, as a setup at its menu does.
    ASSERT_EQ(pc::take_writer_lock(holder, why), pc::LockState::taken) << why;
    pc::release_writer_lock();
    fs::remove(lock_file);
    ASSERT_EQ(pc::take_writer_lock(holder, why), pc::LockState::taken) << why;
    EXPECT_TRUE(named_file_is_locked());

    // Removed under the holder, and no one else came: its next write makes it again.
    fs::remove(lock_file);
    {
        const pc::ChangeLock writing(true, std::chrono::milliseconds(0));
        EXPECT_TRUE(writing.held) << writing.why;
    }
    EXPECT_TRUE(named_file_is_locked());

    // Removed under the holder, and another program took the new one.
    const int other = lock_file_made_again("gleantor");
    ASSERT_GE(other, 0);
    {
        const pc::ChangeLock writing(true, std::chrono::milliseconds(0));
        EXPECT_TRUE(writing.refused);
        EXPECT_EQ(writing.why, pc::busy_line({"gleantor", getpid()}));
    }
    close(other);
    {
        // It has gone, but it may have written: this write is still refused, the next is not.
        const pc::ChangeLock writing(true, std::chrono::milliseconds(0));
        EXPECT_TRUE(writing.refused);
        EXPECT_NE(writing.why.find("made again by another program"), std::string::npos) << writing.why;
    }
    {
        const pc::ChangeLock writing(true, std::chrono::milliseconds(0));
        EXPECT_TRUE(writing.held) << writing.why;
    }
    EXPECT_TRUE(named_file_is_locked());
    pc::release_writer_lock();
    pc::forget_lock_file();
}

// The holder is named from VORNEX.LCK only while that process lives: a name
// left by a killed holder names no one.
TEST_F(LockTest, BusyNamesOnlyALivingHolder) {
    const pid_t ended = fork();
    if (ended == 0) _exit(0);
    waitpid(ended, nullptr, 0);
    const struct {
        pid_t pid;
        const char* program;
    } cases[] = {{getpid(), "gleantor"}, {ended, ""}};
    for (const auto& test : cases) {
        pc::forget_lock_file();
        const int other = open((dir / "VORNEX.LCK").c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_TRUE(lock_writer_byte(other));
        const std::string name = "gleantor " + std::to_string(test.pid) + "\n";
        ASSERT_EQ(write(other, name.data(), name.size()), static_cast<ssize_t>(name.size()));
        pc::LockHolder holder;
        std::string why;
        EXPECT_EQ(pc::take_writer_lock(holder, why), pc::LockState::busy);
        EXPECT_EQ(holder.program, test.program) << test.pid;
        close(other);
    }
    pc::forget_lock_file();
}

// A folder without settings is no data folder: both programs fail there as
// they always have, a folder named VORNEX.CFG too, and leave no lock file.
TEST_F(LockTest, NoLockFileIsLeftInAFolderWithoutSettings) {
    const std::string no_settings = "\nError reading: VORNEX.DAT or VORNEX.CFG\n\nAn error has occured!\n";
    const struct {
        const char* program;
        int (*run)(int);
        const char* there;  // besides VORNEX.CFG as the case has it
        const char* settings;  // "": none; "folder": a folder of that name
        std::string out;
        const char* named;  // by the standard-error line
    } cases[] = {
        {"gleantor", scan::locked_run, "", "", no_settings, "VORNEX.CFG"},
        {"gleantor", scan::locked_run, "", "folder", no_settings, "VORNEX.CFG"},
        {"vornex", gen::locked_run, "", "", "Checking data files...\nCan't open/find VORNEX.DAT            Aborting!\n", "VORNEX.DAT"},
        {"vornex", gen::locked_run, "VORNEX.DAT", "", "Checking data files...\nCan't open/find VORNEX.CFG            Aborting!\n", "VORNEX.CFG"},
        {"vornex", gen::locked_run, "VORNEX.DAT", "folder", "Checking data files...\nCan't open/find VORNEX.CFG            Aborting!\n", "VORNEX.CFG"},
    };
    for (const auto& test : cases) {
        const std::string name = std::string(test.program) + " beside '" + test.there + "', settings '" + test.settings + "'";
        for (const auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
        if (*test.there != '\0') write_bytes(dir / test.there, "");
        if (std::string_view(test.settings) == "folder") fs::create_directory(dir / "VORNEX.CFG");
        pc::forget_lock_file();
        auto& bench = pc::start_test(test.program);
        EXPECT_EQ(test.run(0), 1) << name;
        EXPECT_EQ(bench.stdout_text, test.out) << name;
        ASSERT_FALSE(bench.failures.empty()) << name;
        EXPECT_TRUE(bench.failures.back().starts_with(std::string(test.program) + ": " + test.named + " (")) << bench.failures.back();
        EXPECT_FALSE(fs::exists(dir / "VORNEX.LCK")) << name;
        // The scan makes its empty VORNEX.DAT all the same.
        if (std::string_view(test.program) == "gleantor") {
            EXPECT_EQ(read_bytes(dir / "VORNEX.DAT"), "") << name;
            EXPECT_TRUE(fs::exists(dir / "VORNEX.DAT")) << name;
        }
    }
    pc::forget_lock_file();
}

}  // namespace vx::test
