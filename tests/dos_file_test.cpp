/*
 * Exercises the DOS file layer against a scratch folder: how handles on one file see each other's
 * writes, how a file is replaced through a new one, and which paths root refuses. The C library
 * calls defined first take the place of the real ones throughout the program; they note syncs and
 * renames in a shared list and, while a flag is set, fail on alternate calls. Tests that use the
 * list clear it first, and the flag has to be off again before other tests run. Several tests
 * fork, either to give up root or to get the id of an ended or lock-holding process.
 */
#include <dlfcn.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdarg>

#include "devices.h"
#include "dos_file.h"
#include "faulty_disk.h"
#include "folder_index.h"
#include "run_state.h"
#include "test_support.h"

// Interposed for the whole test binary: calls that a test may see in order, and
// make fail once with EINTR, as a signal arriving during the call would.
namespace {

// A static inside a function is built on first use, so an interposed call made before this file's
// globals are initialised still finds a usable list. Entries pile up across tests until one clears
// them.
std::vector<std::string>& file_calls() {
    static std::vector<std::string> calls;
    return calls;
}
bool interrupting = false;  // every other call fails with EINTR
// One alternation shared by fsync, openat, pread and pwrite, not one for each call. It keeps its
// value when interrupting is switched off.
bool interrupted_last = false;

template <typename Real>
Real real(const char* name) {
    // RTLD_NEXT searches the libraries after this program. A plain lookup of the name could return
    // the function defined here, which would then call itself without end.
    return reinterpret_cast<Real>(dlsym(RTLD_NEXT, name));
}

// Flips the state first, so from false the results run true, false, true: a failed call that is
// made again straight away succeeds the second time. errno is touched only when a failure is
// reported.
bool interrupt_now() {
    if (!interrupting) return false;
    interrupted_last = !interrupted_last;
    if (interrupted_last) errno = EINTR;
    return interrupted_last;
}

// Names a file by inode number because a new file may have no name yet when it is synced, and its
// inode stays the same through the rename that follows.
std::string inode_of(int fd) {
    struct stat info {};
    return fstat(fd, &info) == 0 ? std::to_string(info.st_ino) : "?";
}

}  // namespace

// An interrupted call returns before the list is touched, so an entry means that the real fsync
// was reached, though not that it succeeded.
extern "C" int fsync(int fd) {
    static const auto call = real<int (*)(int)>("fsync");
    if (interrupt_now()) return -1;
    file_calls().push_back("fsync " + inode_of(fd));
    return call(fd);
}

extern "C" int renameat(int from_folder, const char* from, int to_folder, const char* to) noexcept {
    static const auto call = real<int (*)(int, const char*, int, const char*)>("renameat");
    struct stat info {};
    // The inode is read before the real call, since afterwards the old name no longer exists.
    // Reading it from the new name at this point would give the file about to be replaced.
    file_calls().push_back("rename " + (fstatat(from_folder, from, &info, 0) == 0 ? std::to_string(info.st_ino) : "?"));
    return call(from_folder, from, to_folder, to);
}

extern "C" int openat(int folder, const char* path, int flags, ...) {
    static const auto call = real<int (*)(int, const char*, int, ...)>("openat");
    va_list rest;
    va_start(rest, flags);
    // The mode may be fetched only if the caller passed one; reading an absent argument is
    // undefined. O_TMPFILE shares a bit with O_DIRECTORY, so the whole value is compared: a plain
    // open of a folder must not count as one that creates a file.
    const mode_t mode = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(rest, mode_t) : 0;
    va_end(rest);
    if (interrupt_now()) return -1;
    return call(folder, path, flags, mode);
}

extern "C" ssize_t pread(int fd, void* buffer, size_t n, off_t offset) {
    static const auto call = real<ssize_t (*)(int, void*, size_t, off_t)>("pread");
    // Fails before any byte is moved, as a signal does when it arrives before data has been
    // transferred, so the caller can repeat the call with the same buffer and offset.
    if (interrupt_now()) return -1;
    return call(fd, buffer, n, offset);
}

extern "C" ssize_t pwrite(int fd, const void* buffer, size_t n, off_t offset) {
    static const auto call = real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    if (interrupt_now()) return -1;
    return call(fd, buffer, n, offset);
}

namespace vx::test {
namespace {

using HandleTest = ScratchDir;

// One step on handle 'r' (a reader) or 'w' (a writer) of the same file.
struct Step {
    char handle;
    enum { read, write, close, size } op;
    // The offset to seek to before a read or write. For a size step it is the expected size
    // instead: one byte written at 12 makes the file 13 bytes long.
    std::uint64_t at = 0;
    std::string bytes = {};  // written, or expected from a read of `count` bytes
    // May be larger than the expected text, to ask past the end: 4 bytes wanted at offset 8 of a
    // 10-byte file give just "89".
    std::size_t count = 0;
};

TEST_F(HandleTest, EveryReadSeesEveryEarlierWriteOfAnyHandle) {
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"read, write through the other, read again",
         {{'r', Step::read, 0, "0123", 4}, {'w', Step::write, 1, "ab"}, {'r', Step::read, 0, "0ab3", 4}}},
        {"after a close",
         {{'r', Step::read, 0, "01", 2}, {'w', Step::write, 6, "XY"}, {'w', Step::close}, {'r', Step::read, 4, "45XY", 4}}},
        {"at the end of the file",
         {{'r', Step::read, 8, "89", 4}, {'w', Step::write, 9, "XYZ"}, {'r', Step::read, 8, "8XYZ", 4}}},
        {"a write after the end of what was read",
         {{'r', Step::read, 10, "", 4}, {'w', Step::write, 10, "EF"}, {'r', Step::read, 10, "EF", 4}}},
        {"the gap before a write past the end",
         {{'w', Step::write, 20, "XY"}, {'r', Step::read, 10, std::string(4, '\0'), 4}}},
        {"the same handle",
         {{'w', Step::read, 0, "0123", 4}, {'w', Step::write, 5, "w"}, {'w', Step::read, 4, "4w67", 4}}},
        {"the size", {{'w', Step::write, 12, "z"}, {'r', Step::size, 13}}},
    };
    for (const auto& test : cases) {
        // Each case starts again from the same ten digits, as the one before it has changed the
        // file.
        write_bytes(dir / "VORNEX.DAT", "0123456789");
        pc::DosFile reader, writer;
        ASSERT_TRUE(pc::dos_open(reader, "VORNEX.DAT", pc::OpenMode::read));
        // The other spelling must lead to the same file, and create_keep must leave its bytes
        // alone: several cases go on to read the original digits after this open.
        ASSERT_TRUE(pc::dos_open(writer, "vornex.dat", pc::OpenMode::create_keep));
        for (const Step& step : test.steps) {
            pc::DosFile& file = step.handle == 'r' ? reader : writer;
            if (step.op == Step::write) {
                pc::dos_seek(file, step.at);
                EXPECT_TRUE(pc::dos_write(file, step.bytes)) << test.name;
            } else if (step.op == Step::read) {
                std::string got(step.count, '\0');
                pc::dos_seek(file, step.at);
                // Cut to the count actually read, so a short read compares as a shorter string and
                // not as one padded with zero bytes.
                got.resize(pc::dos_read(file, got.data(), got.size()).num_bytes);
                EXPECT_EQ(got, step.bytes) << test.name;
            } else if (step.op == Step::size) {
                EXPECT_EQ(pc::dos_size(file), static_cast<std::int64_t>(step.at)) << test.name;
            } else {
                EXPECT_TRUE(pc::dos_close(file)) << test.name;
            }
        }
        // In the "after a close" case the writer has been closed by its own step already, so the
        // second close of it has to be harmless; neither result is checked here.
        pc::dos_close(reader);
        pc::dos_close(writer);
    }
}

// Reads ahead stop at the end the file had when opened; what another program
// added since is still read, in small reads and large ones.
TEST_F(HandleTest, AFileThatGrewSinceItWasOpenedIsReadToItsEnd) {
    write_bytes(dir / "LIST.TXT", "0123456789");
    pc::DosFile file;
    ASSERT_TRUE(pc::dos_open(file, "LIST.TXT", pc::OpenMode::read));
    const auto read_at = [&](std::uint64_t at, std::size_t count) {
        std::string got(count, '\0');
        pc::dos_seek(file, at);
        got.resize(pc::dos_read(file, got.data(), got.size()).num_bytes);
        return got;
    };
    EXPECT_EQ(read_at(0, 4), "0123");
    // Appended through a separate stream, so the open handle is told nothing. The temporary stream
    // is destroyed at the end of the statement, which puts the bytes in the file before the next
    // read.
    std::ofstream(dir / "LIST.TXT", std::ios::binary | std::ios::app) << "ABCDEFGHIJ";
    // Straddles the old end at 10: "89" was there when the file was opened, "AB" is what was
    // added.
    EXPECT_EQ(read_at(8, 4), "89AB");
    EXPECT_EQ(read_at(12, 2), "CD");
    // Asks for more than there is: the file now holds 20 bytes, so 16 come back from offset 4.
    EXPECT_EQ(read_at(4, 64), "456789ABCDEFGHIJ");
    pc::dos_close(file);
}

// A disk that fills part-way through a write leaves each record old or wholly new.
TEST_F(HandleTest, AWriteCutShortByAFullDiskLeavesNoTornRecord) {
    const struct {
        const char* name;
        // Records are 7 bytes long. From 20, four of them end at 48 and a fifth would need 55.
        // From 45 the first would end at 52, past the limit, yet the file must keep its 49 old
        // bytes. From 46 the first would need 53, so nothing is added.
        std::size_t old_size, write_at;
        std::size_t size_after;  // with room for 50 bytes
    } cases[] = {
        {"records added at the end", 20, 20, 48},       // 20 + four whole records of 7
        {"a record that overwrites the end", 49, 45, 49},  // never cut below the old end
        {"the first record does not fit", 46, 46, 46},
    };
    for (const auto& test : cases) {
        write_bytes(dir / "VORNEX.DAT", std::string(test.old_size, 'o'));
        pc::DosFile file;
        ASSERT_TRUE(pc::dos_open(file, "VORNEX.DAT", pc::OpenMode::read_write));
        pc::dos_seek(file, test.write_at);
        {
            // The close has to happen while the limit still holds, because writes may be kept back
            // until then. The results of the single writes are ignored for the same reason: the
            // close must report the failure, wherever it arose.
            const FileSizeLimit full_disk(50);
            for (int i = 0; i < 6; ++i) pc::dos_write(file, "RECORD" + std::to_string(i));
            EXPECT_FALSE(pc::dos_close(file)) << test.name;
        }
        EXPECT_EQ(fs::file_size(dir / "VORNEX.DAT"), test.size_after) << test.name;
    }
}

// What another process sees: the file's bytes on disk, not what this one holds.
TEST_F(HandleTest, RecordsChangedInPlaceAreInTheFileAtOnce) {
    write_bytes(dir / "VORNEX.DAT", "0123456789");
    pc::DosFile data_i, data_o;
    ASSERT_TRUE(pc::dos_open(data_i, "VORNEX.DAT", pc::OpenMode::read_write));
    ASSERT_TRUE(pc::dos_open(data_o, "VORNEX.DAT", pc::OpenMode::read_write));
    char record[2];
    for (const std::uint64_t at : {2, 4, 6}) {
        pc::dos_seek(data_i, at);
        ASSERT_EQ(pc::dos_read(data_i, record, sizeof record).num_bytes, sizeof record);
        pc::dos_seek(data_o, at);
        // Reads go through one handle and writes through the other, in turn, two bytes at a time
        // at 2, 4 and 6.
        ASSERT_TRUE(pc::dos_write(data_o, "ab"));
    }
    // Checked while both handles are still open. Had the writes been held until the close, the old
    // digits would still be here.
    EXPECT_EQ(read_bytes(dir / "VORNEX.DAT"), "01ababab89");
    pc::dos_close(data_i);
    pc::dos_close(data_o);
}

using ReplacementTest = ScratchDir;

// Sorted because a folder is listed in no particular order. Names that begin with a dot are
// included, so a new file left behind under a temporary name shows up in the comparison.
std::vector<std::string> folder_names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// True only if the close succeeded as well. The close is what puts the new bytes under the old
// name, so a good write alone proves nothing about the file.
bool replace_with(const char* dos_name, const std::string& bytes) {
    pc::DosFile file;
    return pc::dos_open(file, dos_name, pc::OpenMode::replace) && pc::dos_write(file, bytes) && pc::dos_close(file);
}

TEST_F(ReplacementTest, SyncedBeforeItIsRenamedOverTheOldFile) {
    write_bytes(dir / "MENU", "old");
    // Drops what earlier tests and the set-up have recorded, so that the searches below find calls
    // of this replacement only.
    file_calls().clear();
    ASSERT_TRUE(replace_with("MENU", "new"));
    struct stat info {};
    ASSERT_EQ(stat((dir / "MENU").c_str(), &info), 0);
    // A rename keeps the inode, so the file now called MENU has the number under which the new
    // file was synced and renamed.
    const std::string inode = std::to_string(info.st_ino);
    const auto synced = std::find(file_calls().begin(), file_calls().end(), "fsync " + inode);
    const auto renamed = std::find(file_calls().begin(), file_calls().end(), "rename " + inode);
    EXPECT_NE(synced, file_calls().end()) << "the new file is synced";
    // Compares positions in the list. No recorded call may come between the searches and this use,
    // as growing the list would invalidate the iterators.
    EXPECT_LT(synced, renamed) << "before the rename";
    ASSERT_EQ(stat(dir.c_str(), &info), 0);
    // The search starts at the rename, so a sync of the folder made earlier does not count. If no
    // rename was recorded it starts at the end and the check fails.
    EXPECT_NE(std::find(renamed, file_calls().end(), "fsync " + std::to_string(info.st_ino)), file_calls().end())
        << "the folder is synced after the rename";
}

TEST_F(ReplacementTest, CallsInterruptedBySignalsAreMadeAgain) {
    write_bytes(dir / "IN.DAT", std::string(100000, 'i'));
    write_bytes(dir / "MENU", "old");
    pc::DosFile in, out;
    std::string got(100000, '\0');
    // Nothing is asserted until the flag is off again: an ASSERT that returned early would leave
    // every later test with failing calls. The results are kept in variables and checked
    // afterwards.
    interrupting = true;
    const bool opened = pc::dos_open(in, "IN.DAT", pc::OpenMode::read) && pc::dos_open(out, "MENU", pc::OpenMode::replace);
    const std::size_t read = opened ? pc::dos_read(in, got.data(), got.size()).num_bytes : 0;
    const bool written = opened && pc::dos_write(out, got) && pc::dos_close(out);
    interrupting = false;
    pc::dos_close(in);
    EXPECT_TRUE(opened);
    EXPECT_EQ(read, got.size());
    EXPECT_TRUE(written);
    EXPECT_EQ(read_bytes(dir / "MENU"), std::string(100000, 'i'));
}

TEST_F(ReplacementTest, KeepsOwnerAndGroupWhereTheyMayBeSet) {
    write_bytes(dir / "MENU", "old");
    // Ids without an account are enough: only root may give a file to another owner.
    if (chown((dir / "MENU").c_str(), 4242, 4343) != 0) GTEST_SKIP() << "only root may give a file another owner";
    // Set after the chown, because Linux clears the set-id bits of an executable file when its
    // owner changes. The replacement faces the same order when it copies owner and mode.
    chmod((dir / "MENU").c_str(), 02754);
    ASSERT_TRUE(replace_with("MENU", "new"));
    struct stat info {};
    ASSERT_EQ(stat((dir / "MENU").c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 4242u);
    EXPECT_EQ(info.st_gid, 4343u);
    EXPECT_EQ(info.st_mode & 07777, 02754u) << "the set-id bit survives the change of owner";

    // Another user who may write the file but not give it to its owner still replaces it.
    chmod(dir.c_str(), 0777);
    // Others may write the file, and the folder's 0777 lets them create and rename in it, which is
    // what a replacement needs.
    chmod((dir / "MENU").c_str(), 0646);
    // Done in a child because a process that has given up root this way cannot take it back, and
    // the remaining tests need it.
    const pid_t writer = fork();
    if (writer == 0) {
        // The user id goes last, since changing the groups needs root. Dropping the extra groups
        // keeps one of root's from granting access that user 5151 would not have.
        const bool became_other = setgroups(0, nullptr) == 0 && setgid(5151) == 0 && setuid(5151) == 0;
        // _exit leaves at once, without running the test program's exit handlers or writing its
        // buffered output a second time.
        _exit(became_other && replace_with("MENU", "by another user") ? 0 : 1);
    }
    int status = 0;
    waitpid(writer, &status, 0);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(stat((dir / "MENU").c_str(), &info), 0);
    EXPECT_EQ(read_bytes(dir / "MENU"), "by another user");
    // An ordinary user cannot give a file away, so the new file stays the writer's own. Its
    // permissions still follow the old file.
    EXPECT_EQ(info.st_uid, 5151u);
    EXPECT_EQ(info.st_mode & 0777, 0646u);
}

TEST_F(ReplacementTest, SymbolicLinkStaysAndItsTargetIsReplaced) {
    fs::create_directories(dir / "real");
    write_bytes(dir / "real/MENU", "old");
    chmod((dir / "real/MENU").c_str(), 0640);
    const struct {
        const char* link;
        fs::path to;
        const char* target;
    } cases[] = {
        {"LINK", "real/MENU", "real/MENU"},
        {"ABS", dir / "real/MENU", "real/MENU"},
        {"CHAIN", "LINK", "real/MENU"},
        {"DANGLING", "real/NEW", "real/NEW"},  // the target is created
    };
    // The order of the cases matters: CHAIN points to LINK, which the first case creates, and the
    // links stay in place throughout.
    for (const auto& test : cases) {
        fs::create_symlink(test.to, dir / test.link);
        // The bytes written are the link's own name, so each case leaves different content and
        // cannot pass on what an earlier one wrote.
        ASSERT_TRUE(replace_with(test.link, test.link)) << test.link;
        EXPECT_TRUE(fs::is_symlink(dir / test.link)) << test.link;
        EXPECT_EQ(fs::read_symlink(dir / test.link), test.to) << test.link;
        EXPECT_EQ(read_bytes(dir / test.target), test.link);
    }
    // Three of the cases replaced this file, and the mode set at the start has to survive all of
    // them.
    EXPECT_EQ(fs::status(dir / "real/MENU").permissions(), fs::perms(0640));
    // NEW comes from the dangling link. Any other name would be a temporary file left beside the
    // target.
    EXPECT_EQ(folder_names(dir / "real"), (std::vector<std::string>{"MENU", "NEW"}));
}

TEST_F(ReplacementTest, NewFilesTakeTheUmask) {
    // The umask belongs to the whole process, so the old one is put back at the end for the tests
    // that follow.
    const mode_t saved = umask(0);
    for (const mode_t mask : {mode_t{077}, mode_t{022}, mode_t{0}}) {
        umask(mask);
        for (const auto mode : {pc::OpenMode::replace, pc::OpenMode::create, pc::OpenMode::create_keep}) {
            // Without this the second mode would open an existing file, whose permissions do not
            // come from the umask.
            fs::remove(dir / "NEW");
            pc::DosFile file;
            ASSERT_TRUE(pc::dos_open(file, "NEW", mode));
            ASSERT_TRUE(pc::dos_close(file));
            struct stat info {};
            stat((dir / "NEW").c_str(), &info);
            // For example, umask 022 gives 0644 and umask 077 gives 0600, whichever mode created
            // the file.
            EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask) << "umask " << mask << ", mode " << static_cast<int>(mode);
        }
    }
    umask(saved);
}

TEST_F(ReplacementTest, NoNewFileIsLeftBehind) {
    write_bytes(dir / "MENU", "old");
    // Asks whether the file system here can make files without a name. Where it cannot, the first
    // half of the test does not apply and is passed over.
    const int probe = ::open(dir.c_str(), O_TMPFILE | O_RDWR, 0600);
    if (probe >= 0) {
        ::close(probe);
        pc::DosFile file;
        ASSERT_TRUE(pc::dos_open(file, "MENU", pc::OpenMode::replace));
        pc::dos_write(file, "new");
        EXPECT_EQ(folder_names(dir), std::vector<std::string>{"MENU"}) << "no name until it is complete";
        // Gives the new file up without replacing anything; the check for "old" at the end of the
        // test depends on that.
        pc::dos_abandon(file);
    }

    // Where new files have names, a handled signal removes them at once.
    pc::faulty_disk::start();
    pc::faulty_disk::refuse_unnamed_files(true);
    pc::DosFile file;
    ASSERT_TRUE(pc::dos_open(file, "MENU", pc::OpenMode::replace));
    pc::dos_write(file, "new");
    // MENU and the unfinished file, which has to have a name now that unnamed ones are refused.
    EXPECT_EQ(folder_names(dir).size(), 2u);
    // Called directly, in place of raising a signal.
    pc::detail::remove_temporary_files();
    EXPECT_EQ(folder_names(dir), std::vector<std::string>{"MENU"});
    // With its new file gone the close has nothing to put in place, so it must fail and leave the
    // old file as it was.
    EXPECT_FALSE(pc::dos_close(file));
    EXPECT_EQ(read_bytes(dir / "MENU"), "old");
    pc::faulty_disk::stop();
}

TEST_F(ReplacementTest, StaleNewFilesOfEndedRunsAreRemoved) {
    const pid_t ended = fork();
    if (ended == 0) _exit(0);
    // Once it has been waited for, the child's id no longer names a process, so a file carrying
    // that id looks like the remains of an ended run.
    waitpid(ended, nullptr, 0);
    const std::string stale = ".vornex-new-" + std::to_string(ended) + "-1-MENU";
    // The parent is certain to be another process that is still running, so a file with its id
    // must stay.
    const std::string running = ".vornex-new-" + std::to_string(getppid()) + "-1-MENU";
    for (const std::string& name : {stale, running, std::string(".vornex-new-x-MENU"), std::string("MENU")})
        write_bytes(dir / name, "x");
    ASSERT_TRUE(replace_with("MENU", "new"));
    // Replacing MENU is what triggers the clean-up. The name with "x" where the process id belongs
    // is kept too, as it points to no ended run.
    EXPECT_EQ(folder_names(dir), (std::vector<std::string>{running, ".vornex-new-x-MENU", "MENU"}));
}

// True if a read lock could be had, so false means that a writer holds the file, or that it cannot
// be opened. Open file description locks conflict even between two opens in one process, which
// lets a test check its own program's lock; ordinary process locks would not. The zeroed range
// covers the whole file, and closing the descriptor gives the lock back.
bool lock_taken(const fs::path& path) {
    const int fd = open(path.c_str(), O_RDONLY);
    struct flock lock {};
    lock.l_type = F_RDLCK;
    const bool taken = fd >= 0 && fcntl(fd, F_OFD_SETLK, &lock) == 0;
    if (fd >= 0) close(fd);
    return taken;
}

// A writer whose process id means nothing here (another PID namespace, another
// host on a shared folder) still holds its new file: only its lock tells.
TEST_F(ReplacementTest, NewFilesStillHeldByTheirWriterAreKept) {
    const pid_t ended = fork();
    if (ended == 0) _exit(0);
    waitpid(ended, nullptr, 0);
    // Both files carry the id of the same ended process, so judging by the id alone would remove
    // the two of them alike.
    const std::string held = ".vornex-new-" + std::to_string(ended) + "-1-MENU";
    const std::string stale = ".vornex-new-" + std::to_string(ended) + "-2-MENU";
    write_bytes(dir / stale, "x");
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    const pid_t writer = fork();
    if (writer == 0) {
        close(done[1]);  // so that the parent's close ends the wait
        const int fd = open((dir / held).c_str(), O_RDWR | O_CREAT | O_EXCL, 0644);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        const bool locked = fd >= 0 && fcntl(fd, F_OFD_SETLK, &lock) == 0;
        (void)!write(ready[1], locked ? "y" : "n", 1);
        char end;
        (void)!read(done[0], &end, 1);
        _exit(0);
    }
    char locked = 0;
    // Waits until the child reports its lock. Without this the replacement could clean up before
    // the file was locked, or before it existed.
    ASSERT_EQ(read(ready[0], &locked, 1), 1);
    ASSERT_EQ(locked, 'y');
    // Kept for later, so that the child is released and waited for whatever the result is.
    const bool replaced = replace_with("MENU", "new");
    // The child's read ends when the last writing end of the pipe is closed, and only then does it
    // exit and let go of its lock.
    close(done[1]);
    waitpid(writer, nullptr, 0);
    for (const int fd : {ready[0], ready[1], done[0]}) close(fd);
    EXPECT_TRUE(replaced);
    EXPECT_EQ(folder_names(dir), (std::vector<std::string>{held, "MENU"}));

    // And this program's own new file, where it has a name, is held the same way.
    pc::faulty_disk::start();
    pc::faulty_disk::refuse_unnamed_files(true);
    pc::DosFile file;
    ASSERT_TRUE(pc::dos_open(file, "MENU", pc::OpenMode::replace));
    const auto names = folder_names(dir);
    const auto own = std::find_if(names.begin(), names.end(), [&](const std::string& name) {
        return name.starts_with(".vornex-new-" + std::to_string(getpid()) + "-");
    });
    // Needed before the lock check, which would also answer false for a file that does not exist.
    ASSERT_NE(own, names.end());
    EXPECT_FALSE(lock_taken(dir / *own));
    pc::dos_abandon(file);
    pc::faulty_disk::refuse_unnamed_files(false);
    pc::faulty_disk::stop();
}

// Root uses a file only where no other user controls the way to it: a folder
// or link of theirs on the way could point root's read or write anywhere.
using RootWayTest = ScratchDir;

TEST_F(RootWayTest, RootUsesOnlyWhatRootAloneControls) {
    if (geteuid() != 0) GTEST_SKIP() << "only root is kept from what others control";
    constexpr uid_t other = 4242;  // an id without an account is enough
    const fs::path target = dir / "private/FILE";
    const struct {
        const char* name;
        pc::OpenMode mode;
        mode_t folder_mode;
        uid_t folder_owner, link_owner;
        gid_t folder_group;
        const char* culprit;  // what the refusal names; none where the file is used
    } cases[] = {
        {"another user's link, for an update", pc::OpenMode::read_write, 0755, 0, other, 0, "the symbolic link"},
        {"another user's link, to read", pc::OpenMode::read, 0755, 0, other, 0, "the symbolic link"},
        {"another user's link, to create", pc::OpenMode::create_keep, 0755, 0, other, 0, "the symbolic link"},
        {"another user's link, to replace", pc::OpenMode::replace, 0755, 0, other, 0, "the symbolic link"},
        {"root's link in a folder others write", pc::OpenMode::replace, 0777, 0, 0, 0, "the folder"},
        {"a folder another group writes", pc::OpenMode::read, 0770, 0, 0, other, "the folder"},
        {"a folder another user owns", pc::OpenMode::read, 0755, other, 0, 0, "the folder"},
        {"root's link in root's folder", pc::OpenMode::read_write, 0755, 0, 0, 0, nullptr},
        {"a folder root's own group writes", pc::OpenMode::replace, 0770, 0, 0, 0, nullptr},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // Built afresh each time, since the cases change owners and modes and some of them change
        // the target.
        fs::remove_all(dir / "private");
        fs::remove_all(dir / "way");
        fs::create_directories(dir / "private");
        fs::create_directories(dir / "way");
        write_bytes(target, "precious");
        fs::create_symlink(target, dir / "way/LINK");
        // lchown changes the link itself; chown would follow it and give away the target.
        ASSERT_EQ(lchown((dir / "way/LINK").c_str(), test.link_owner, 0), 0);
        ASSERT_EQ(chown((dir / "way").c_str(), test.folder_owner, test.folder_group), 0);
        ASSERT_EQ(chmod((dir / "way").c_str(), test.folder_mode), 0);

        pc::DosFile file;
        const bool opened = pc::dos_open(file, "WAY\\LINK", test.mode);
        EXPECT_EQ(opened, test.culprit == nullptr) << file.why;
        if (opened && test.mode != pc::OpenMode::read) {
            EXPECT_TRUE(pc::dos_write(file, "NEW"));
        }
        // A refused open leaves nothing to close, and the close says so by returning false.
        EXPECT_EQ(pc::dos_close(file), opened);
        if (test.culprit != nullptr) {
            EXPECT_TRUE(file.unsafe);
            EXPECT_NE(file.why.find(test.culprit), std::string::npos) << file.why;
            // The refusal names the owner of the culprit, not whoever could write to it: a folder
            // of root's that group 4242 may write still "belongs to root".
            EXPECT_NE(file.why.find(std::string(" belongs to ") + (test.link_owner == other || test.folder_owner == other ? "4242" : "root")),
                      std::string::npos)
                << file.why;
        }
        const bool written = opened && test.mode != pc::OpenMode::read;
        // Only three bytes are compared because the modes differ: an update in place turns
        // "precious" into "NEWcious", while a replacement leaves just "NEW".
        EXPECT_EQ(read_bytes(target).substr(0, 3), written ? "NEW" : "pre");
        EXPECT_TRUE(fs::is_symlink(dir / "way/LINK"));
        EXPECT_EQ(folder_names(dir / "private"), std::vector<std::string>{"FILE"}) << "nothing made beside it";
    }
}

// A link is followed from its own folder, relative ones too, and the walk
// goes on checking along its target.
TEST_F(RootWayTest, RootFollowsItsOwnLinksAndChecksWhereTheyLead) {
    if (geteuid() != 0) GTEST_SKIP() << "only root is kept from what others control";
    write_bytes(dir / "MENUS/CNFN", "old");
    fs::create_directories(dir / "GEN");
    fs::create_symlink("../MENUS/CNFN", dir / "GEN/CNFN");
    ASSERT_TRUE(replace_with("GEN\\CNFN", "new"));
    EXPECT_EQ(read_bytes(dir / "MENUS/CNFN"), "new");
    EXPECT_TRUE(fs::is_symlink(dir / "GEN/CNFN"));
    // The new file must be made beside the target and not beside the link.
    EXPECT_EQ(folder_names(dir / "GEN"), std::vector<std::string>{"CNFN"});
    EXPECT_FALSE(fs::exists(dir / "MENUS/MENUS")) << "resolved from the link's folder, not the current one";

    // Root's own link into a folder that another user may write.
    fs::create_directories(dir / "shared");
    chmod((dir / "shared").c_str(), 0777);
    write_bytes(dir / "shared/CNFN", "theirs");
    fs::create_symlink(dir / "shared/CNFN", dir / "GEN/INTO");
    pc::DosFile file;
    // The link and its folder are root's own, so only checking the folder the link leads to can
    // refuse this.
    EXPECT_FALSE(pc::dos_open(file, "GEN\\INTO", pc::OpenMode::replace));
    EXPECT_TRUE(file.unsafe);
    EXPECT_NE(file.why.find("the folder " + (dir / "shared").string() + " belongs to root and has mode 777"),
              std::string::npos)
        << file.why;

    // A sticky folder of root's is safe only on the way to another.
    fs::create_directories(dir / "sticky/inner");
    // In a sticky folder users can remove or rename only entries of their own, so nobody can swap
    // root's inner folder for another. They can still add names, hence the refusal for a file
    // directly in it.
    chmod((dir / "sticky").c_str(), 01777);
    write_bytes(dir / "sticky/FILE", "x");
    write_bytes(dir / "sticky/inner/FILE", "x");
    EXPECT_FALSE(pc::dos_open(file, "STICKY\\FILE", pc::OpenMode::read));
    EXPECT_NE(file.why.find("has mode 1777"), std::string::npos) << file.why;
    EXPECT_NE(file.why.find("keep the file in a folder of root's alone"), std::string::npos) << "not chmod go-w";
    EXPECT_TRUE(pc::dos_open(file, "STICKY\\INNER\\FILE", pc::OpenMode::read)) << file.why;
    pc::dos_close(file);

    // A file the user named himself is his to choose.
    EXPECT_TRUE(pc::host_open(file, (dir / "shared/CNFN").string(), pc::OpenMode::read)) << file.why;
    pc::dos_close(file);
}

// An access list that lets another user write: the mode's group bits show
// only the list's mask, so the mode alone passes for root's own.
TEST_F(RootWayTest, AnAccessListThatLetsAnotherUserWriteIsNotRootsAlone) {
    if (geteuid() != 0) GTEST_SKIP() << "only root is kept from what others control";
    // Packs one entry as Linux stores it in the attribute: two bytes of tag, two of permissions,
    // four of user or group id.
    const auto entry = [](std::uint16_t tag, std::uint16_t permissions, std::uint32_t id) {
        std::string bytes(8, '\0');
        std::memcpy(bytes.data(), &tag, 2);
        std::memcpy(bytes.data() + 2, &permissions, 2);
        std::memcpy(bytes.data() + 4, &id, 4);
        return bytes;
    };
    // The id field of entries that name no particular user or group.
    constexpr std::uint32_t none = 0xFFFFFFFF;
    // A version number of 2, then the entries: owner rwx, user 4242 rwx, owning group r-x, mask
    // rwx, others r-x. The mode then reads 0775, which with root's group would otherwise be
    // accepted. The length is given because the literal contains zero bytes.
    const std::string list = std::string("\x02\0\0\0", 4) + entry(0x01, 7, none) + entry(0x02, 7, 4242) +
                             entry(0x04, 5, none) + entry(0x10, 7, none) + entry(0x20, 5, none);
    write_bytes(dir / "WAY/FILE", "x");
    if (setxattr((dir / "WAY").c_str(), "system.posix_acl_access", list.data(), list.size(), 0) != 0)
        GTEST_SKIP() << "no access lists here: " << std::strerror(errno);
    pc::DosFile file;
    EXPECT_FALSE(pc::dos_open(file, "WAY\\FILE", pc::OpenMode::read));
    EXPECT_TRUE(file.unsafe);
    EXPECT_NE(file.why.find("the folder " + (dir / "WAY").string() + " belongs to root"), std::string::npos) << file.why;
    // The same list with its mask taking write away lets no one else write.
    const std::string masked = std::string("\x02\0\0\0", 4) + entry(0x01, 7, none) + entry(0x02, 7, 4242) +
                               entry(0x04, 5, none) + entry(0x10, 5, none) + entry(0x20, 5, none);
    // A named user gets only what the mask allows as well: 7 limited by 5 leaves 5, so user 4242
    // can read and enter but not write.
    ASSERT_EQ(setxattr((dir / "WAY").c_str(), "system.posix_acl_access", masked.data(), masked.size(), 0), 0);
    pc::detail::start_lookups();
    EXPECT_TRUE(pc::dos_open(file, "WAY\\FILE", pc::OpenMode::read)) << file.why;
    pc::dos_close(file);
}

// The settings and the conference list choose what root reads and writes next.
TEST_F(RootWayTest, FilesThatChoosePathsAreRootsAlone) {
    if (geteuid() != 0) GTEST_SKIP() << "only root is kept from what others control";
    const struct {
        uid_t owner;
        gid_t group;
        mode_t mode;
        bool used;
    } cases[] = {{0, 0, 0644, true}, {0, 0, 0664, true}, {4242, 0, 0644, false}, {0, 4242, 0664, false},
                 {0, 0, 0646, false}};
    for (const auto& test : cases) {
        write_bytes(dir / "VORNEX.CFG", "settings");
        ASSERT_EQ(chown((dir / "VORNEX.CFG").c_str(), test.owner, test.group), 0);
        ASSERT_EQ(chmod((dir / "VORNEX.CFG").c_str(), test.mode), 0);
        pc::DosFile file;
        // Here the file's own owner, group and mode decide: root's group may have write
        // permission, another group or everyone else may not.
        EXPECT_EQ(pc::dos_open(file, "VORNEX.CFG", pc::OpenMode::read, false, pc::Trust::chooses_paths), test.used)
            << test.owner << " " << test.group << " " << std::oct << test.mode << ": " << file.why;
        EXPECT_EQ(file.unsafe, !test.used);
        pc::dos_close(file);
        // The same file opened without that demand is accepted whoever owns or may write it, as
        // the folder on the way is unchanged.
        EXPECT_TRUE(pc::dos_open(file, "VORNEX.CFG", pc::OpenMode::read)) << "any file may be counted";
        pc::dos_close(file);
    }
}

}  // namespace
}  // namespace vx::test
