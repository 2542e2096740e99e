/*
 * Runs the DOS file layer against real files in a scratch folder and checks what ends up on disk.
 * C-level wrappers for fsync, rename, open, pread and pwrite take the place of the library's: they
 * pass calls on, log syncs and renames by inode, and can fail alternate calls with EINTR. The
 * first tests share one file between two handles, or let it grow or hit a size limit. The later
 * ones replace whole files and look at sync order, owner, mode, links and leftover names. The log,
 * the EINTR switch and the swapped-in link are shared by the whole process, so a test sets them
 * just before use.
 */
#include <dlfcn.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdarg>

#include "devices.h"
#include "dos_file.h"
#include "faulty_disk.h"
#include "run_state.h"
#include "test_support.h"

// Interposed for the whole test binary: calls that a test may see in order, and
// make fail once with EINTR, as a signal arriving during the call would.
namespace {

// A static inside the function is built at its first use, so a wrapper called while other globals
// are still being set up finds a usable list. Entries read "fsync 1234" or "rename 1234", the
// number being an inode.
std::vector<std::string>& file_calls() {
    static std::vector<std::string> calls;
    return calls;
}
bool interrupting = false;  // every other call fails with EINTR
// Flips at each wrapped call that asks while the switch is on, whichever function it is. A caller
// that simply repeats its failed call therefore gets through the second time.
bool interrupted_last = false;

// RTLD_NEXT looks up the name in the libraries after this binary, which gives the C library's
// function. A plain call by name would come back to the wrapper and recurse without end.
template <typename Real>
Real real(const char* name) {
    return reinterpret_cast<Real>(dlsym(RTLD_NEXT, name));
}

// With the switch on and the last answer false, the calls go fail, pass, fail, pass. errno is set
// right before the return so that nothing in between can overwrite it.
bool interrupt_now() {
    if (!interrupting) return false;
    interrupted_last = !interrupted_last;
    if (interrupted_last) errno = EINTR;
    return interrupted_last;
}

// Files are logged by inode because a new file may have no name yet, and its number stays the same
// through a rename.
std::string inode_of(int fd) {
    struct stat info {};
    return fstat(fd, &info) == 0 ? std::to_string(info.st_ino) : "?";
}

}  // namespace

// An interrupted call returns before it is logged, so the list holds just the syncs that were
// passed on to the system.
extern "C" int fsync(int fd) {
    static const auto call = real<int (*)(int)>("fsync");
    if (interrupt_now()) return -1;
    file_calls().push_back("fsync " + inode_of(fd));
    return call(fd);
}

// The inode is read through the old name before the call, since that name is gone afterwards. This
// wrapper takes no part in the EINTR switching.
extern "C" int rename(const char* from, const char* to) noexcept {
    static const auto call = real<int (*)(const char*, const char*)>("rename");
    struct stat info {};
    file_calls().push_back("rename " + (stat(from, &info) == 0 ? std::to_string(info.st_ino) : "?"));
    return call(from, to);
}

extern "C" int open(const char* path, int flags, ...) {
    static const auto call = real<int (*)(const char*, int, ...)>("open");
    va_list rest;
    va_start(rest, flags);
    // The third argument exists only when a file may be created, and reading it otherwise is
    // undefined. O_TMPFILE consists of several bits, one of them shared with O_DIRECTORY, so all
    // of them must match; a simple non-zero test would take opening a folder for a creation.
    const mode_t mode = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(rest, mode_t) : 0;
    va_end(rest);
    if (interrupt_now()) return -1;
    return call(path, flags, mode);
}

extern "C" ssize_t pread(int fd, void* buffer, size_t n, off_t offset) {
    static const auto call = real<ssize_t (*)(int, void*, size_t, off_t)>("pread");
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
    // The offset to read or write at; for a size step, the size expected instead.
    std::uint64_t at = 0;
    std::string bytes = {};  // written, or expected from a read of `count` bytes
    // May be more than bytes holds: a read of 4 at offset 8 of a ten-byte file expects just "89".
    std::size_t count = 0;
};

// A handle that served reads from bytes it had kept would fail here. In the end-of-file case the
// reader first gets "89", the writer puts "XYZ" at 9 so that the file grows to 12 bytes, and the
// same read must then give "8XYZ".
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
        // Fresh content and fresh handles for each case, so nothing read ahead in one can help or
        // spoil the next.
        write_bytes(dir / "VORNEX.DAT", "0123456789");
        pc::DosFile reader, writer;
        ASSERT_TRUE(pc::dos_open(reader, "VORNEX.DAT", pc::OpenMode::read));
        // The name in lower case must reach the same file, and create_keep must leave its ten
        // bytes in place, or the expected reads would not match.
        ASSERT_TRUE(pc::dos_open(writer, "vornex.dat", pc::OpenMode::create_keep));
        for (const Step& step : test.steps) {
            pc::DosFile& file = step.handle == 'r' ? reader : writer;
            if (step.op == Step::write) {
                pc::dos_seek(file, step.at);
                EXPECT_TRUE(pc::dos_write(file, step.bytes)) << test.name;
            } else if (step.op == Step::read) {
                std::string got(step.count, '\0');
                pc::dos_seek(file, step.at);
                // Cut to the count actually read, so a short read is compared as a short string
                // and not with trailing zero bytes.
                got.resize(pc::dos_read(file, got.data(), got.size()).num_bytes);
                EXPECT_EQ(got, step.bytes) << test.name;
            } else if (step.op == Step::size) {
                EXPECT_EQ(pc::dos_size(file), static_cast<std::int64_t>(step.at)) << test.name;
            } else {
                EXPECT_TRUE(pc::dos_close(file)) << test.name;
            }
        }
        // In the case that closes the writer as a step, the second close below is a repeat, which
        // is why neither result is checked here.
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
    // The temporary stream is destroyed at the end of this statement, which flushes and closes it,
    // so the ten new bytes are in the file before the next read.
    std::ofstream(dir / "LIST.TXT", std::ios::binary | std::ios::app) << "ABCDEFGHIJ";
    // Straddles the old end: 8 and 9 were there at the open, A and B came later.
    EXPECT_EQ(read_at(8, 4), "89AB");
    EXPECT_EQ(read_at(12, 2), "CD");
    // Asks for more than is left: the file is now 20 bytes long, so 16 come back from offset 4.
    EXPECT_EQ(read_at(4, 64), "456789ABCDEFGHIJ");
    pc::dos_close(file);
}

// A disk that fills part-way through a write leaves each record old or wholly new.
TEST_F(HandleTest, AWriteCutShortByAFullDiskLeavesNoTornRecord) {
    const struct {
        const char* name;
        std::size_t old_size, write_at;
        // The rule is the old size plus whole records that fit below 50. From 20, four records of
        // 7 reach 48 and a fifth would need 55. From 45 one record would need 52, so the size
        // stays at the old 49.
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
            // The limit lasts for this block, so it is lifted before the size is checked and the
            // next case writes its file.
            const FileSizeLimit full_disk(50);
            // The results of the single writes are ignored; what counts is that the close reports
            // the failure.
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
    // One handle reads a record and the other overwrites it, in turn, as an update in place does.
    // The writes at 2, 4 and 6 turn "0123456789" into "01ababab89".
    for (const std::uint64_t at : {2, 4, 6}) {
        pc::dos_seek(data_i, at);
        ASSERT_EQ(pc::dos_read(data_i, record, sizeof record).num_bytes, sizeof record);
        pc::dos_seek(data_o, at);
        ASSERT_TRUE(pc::dos_write(data_o, "ab"));
    }
    // Read while both handles are still open: bytes that waited for a close would be absent here.
    EXPECT_EQ(read_bytes(dir / "VORNEX.DAT"), "01ababab89");
    pc::dos_close(data_i);
    pc::dos_close(data_o);
}

using ReplacementTest = ScratchDir;

// A folder is listed in no fixed order, so the names are sorted to compare with a literal list.
// The order is by byte: names starting with a dot come before capitals. Hidden names are included,
// which is how leftover new files show up.
std::vector<std::string> folder_names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// True only if open, write and close all succeed. The close counts as much as the others, because
// the old file is replaced there.
bool replace_with(const char* dos_name, const std::string& bytes) {
    pc::DosFile file;
    return pc::dos_open(file, dos_name, pc::OpenMode::replace) && pc::dos_write(file, bytes) && pc::dos_close(file);
}

TEST_F(ReplacementTest, SyncedBeforeItIsRenamedOverTheOldFile) {
    write_bytes(dir / "MENU", "old");
    // Drops what earlier tests logged; the system may reuse inode numbers, and an old entry could
    // then match by chance.
    file_calls().clear();
    ASSERT_TRUE(replace_with("MENU", "new"));
    struct stat info {};
    ASSERT_EQ(stat((dir / "MENU").c_str(), &info), 0);
    // Taken after the replacement: a rename keeps the inode, so this is the number the new file
    // already had when it was synced.
    const std::string inode = std::to_string(info.st_ino);
    const auto synced = std::find(file_calls().begin(), file_calls().end(), "fsync " + inode);
    const auto renamed = std::find(file_calls().begin(), file_calls().end(), "rename " + inode);
    EXPECT_NE(synced, file_calls().end()) << "the new file is synced";
    EXPECT_LT(synced, renamed) << "before the rename";
    ASSERT_EQ(stat(dir.c_str(), &info), 0);
    // Searching from the rename on makes a sync of the folder count only if it came later. It also
    // catches a rename that never happened: renamed is then the end of the list, and nothing is
    // found from there.
    EXPECT_NE(std::find(renamed, file_calls().end(), "fsync " + std::to_string(info.st_ino)), file_calls().end())
        << "the folder is synced after the rename";
}

TEST_F(ReplacementTest, CallsInterruptedBySignalsAreMadeAgain) {
    write_bytes(dir / "IN.DAT", std::string(100000, 'i'));
    write_bytes(dir / "MENU", "old");
    pc::DosFile in, out;
    std::string got(100000, '\0');
    // On just for the calls under test. No ASSERT stands before it is switched off, since an early
    // return would leave later tests with failing calls.
    interrupting = true;
    const bool opened = pc::dos_open(in, "IN.DAT", pc::OpenMode::read) && pc::dos_open(out, "MENU", pc::OpenMode::replace);
    const std::size_t read = opened ? pc::dos_read(in, got.data(), got.size()).num_bytes : 0;
    // Writes what the interrupted read delivered, so the final comparison covers both directions
    // with one file.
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
    // The mode is set after the owner because a change of owner may clear the set-id bits.
    chmod((dir / "MENU").c_str(), 02754);
    ASSERT_TRUE(replace_with("MENU", "new"));
    struct stat info {};
    ASSERT_EQ(stat((dir / "MENU").c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 4242u);
    EXPECT_EQ(info.st_gid, 4343u);
    EXPECT_EQ(info.st_mode & 07777, 02754u) << "the set-id bit survives the change of owner";

    // Another user who may write the file but not give it to its owner still replaces it.
    chmod(dir.c_str(), 0777);
    // Others may write the file and the folder is open to everyone, so an unrelated user can
    // create a new file there and rename it over this one.
    chmod((dir / "MENU").c_str(), 0646);
    const pid_t writer = fork();
    if (writer == 0) {
        // The user id goes last: once it is given up, the process may no longer change its groups.
        const bool became_other = setgroups(0, nullptr) == 0 && setgid(5151) == 0 && setuid(5151) == 0;
        // _exit skips the exit handlers and stdio buffers the child inherited from the test
        // program, which would otherwise run or be written twice. The result travels back as the
        // exit status.
        _exit(became_other && replace_with("MENU", "by another user") ? 0 : 1);
    }
    int status = 0;
    waitpid(writer, &status, 0);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(stat((dir / "MENU").c_str(), &info), 0);
    EXPECT_EQ(read_bytes(dir / "MENU"), "by another user");
    // Without root's rights the new file cannot be given to 4242, so it belongs to its writer,
    // while the permission bits are still carried over.
    EXPECT_EQ(info.st_uid, 5151u);
    EXPECT_EQ(info.st_mode & 0777, 0646u);
}

TEST_F(ReplacementTest, SymbolicLinkStaysAndItsTargetIsReplaced) {
    fs::create_directories(dir / "real");
    write_bytes(dir / "real/MENU", "old");
    chmod((dir / "real/MENU").c_str(), 0640);
    const struct {
        // The name opened, what the link holds, and the file that must end up changed. A relative
        // link is resolved from its own folder. CHAIN passes through LINK, so it has to come after
        // the case that creates it.
        const char* link;
        fs::path to;
        const char* target;
    } cases[] = {
        {"LINK", "real/MENU", "real/MENU"},
        {"ABS", dir / "real/MENU", "real/MENU"},
        {"CHAIN", "LINK", "real/MENU"},
        {"DANGLING", "real/NEW", "real/NEW"},  // the target is created
    };
    for (const auto& test : cases) {
        fs::create_symlink(test.to, dir / test.link);
        // The link's name serves as the content, so bytes left by the case before cannot pass for
        // this one's.
        ASSERT_TRUE(replace_with(test.link, test.link)) << test.link;
        EXPECT_TRUE(fs::is_symlink(dir / test.link)) << test.link;
        EXPECT_EQ(fs::read_symlink(dir / test.link), test.to) << test.link;
        EXPECT_EQ(read_bytes(dir / test.target), test.link);
    }
    EXPECT_EQ(fs::status(dir / "real/MENU").permissions(), fs::perms(0640));
    // New files used on the way must not stay in the target's folder either.
    EXPECT_EQ(folder_names(dir / "real"), (std::vector<std::string>{"MENU", "NEW"}));
}

TEST_F(ReplacementTest, NewFilesTakeTheUmask) {
    // umask reports the old mask only while setting another, hence the call with 0. The mask
    // belongs to the whole process and is put back at the end.
    const mode_t saved = umask(0);
    for (const mode_t mask : {mode_t{077}, mode_t{022}, mode_t{0}}) {
        umask(mask);
        for (const auto mode : {pc::OpenMode::replace, pc::OpenMode::create, pc::OpenMode::create_keep}) {
            // Removed first so that each mode really creates the file; an existing one would keep
            // its permissions.
            fs::remove(dir / "NEW");
            pc::DosFile file;
            ASSERT_TRUE(pc::dos_open(file, "NEW", mode));
            ASSERT_TRUE(pc::dos_close(file));
            struct stat info {};
            stat((dir / "NEW").c_str(), &info);
            // A mask of 077 gives 0600, 022 gives 0644, and 0 gives the full 0666.
            EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask) << "umask " << mask << ", mode " << static_cast<int>(mode);
        }
    }
    umask(saved);
}

TEST_F(ReplacementTest, NoNewFileIsLeftBehind) {
    write_bytes(dir / "MENU", "old");
    // Asks whether this file system supports files without a name. Where it does not, the first
    // half is skipped and the named files below are still tested.
    const int probe = ::open(dir.c_str(), O_TMPFILE | O_RDWR, 0600);
    if (probe >= 0) {
        ::close(probe);
        pc::DosFile file;
        ASSERT_TRUE(pc::dos_open(file, "MENU", pc::OpenMode::replace));
        pc::dos_write(file, "new");
        EXPECT_EQ(folder_names(dir), std::vector<std::string>{"MENU"}) << "no name until it is complete";
        // Given up without a close, so MENU still holds "old" for the second half.
        pc::dos_abandon(file);
    }

    // Where new files have names, a handled signal removes them at once.
    pc::faulty_disk::start();
    // Forces the other way of working, in which the new file has a name in the folder from the
    // start: two names are then seen instead of one.
    pc::faulty_disk::refuse_unnamed_files(true);
    pc::DosFile file;
    ASSERT_TRUE(pc::dos_open(file, "MENU", pc::OpenMode::replace));
    pc::dos_write(file, "new");
    EXPECT_EQ(folder_names(dir).size(), 2u);
    // Called directly in place of raising a signal. The close that follows must fail, as its new
    // file is gone, and the old content must survive.
    pc::detail::remove_temporary_files();
    EXPECT_EQ(folder_names(dir), std::vector<std::string>{"MENU"});
    EXPECT_FALSE(pc::dos_close(file));
    EXPECT_EQ(read_bytes(dir / "MENU"), "old");
    pc::faulty_disk::stop();
}

TEST_F(ReplacementTest, StaleNewFilesOfEndedRunsAreRemoved) {
    // A child that has exited and been waited for leaves a process id that no longer belongs to a
    // running process.
    const pid_t ended = fork();
    if (ended == 0) _exit(0);
    waitpid(ended, nullptr, 0);
    const std::string stale = ".vornex-new-" + std::to_string(ended) + "-1-MENU";
    // The parent of the test program is alive and is not the test itself, so its id stands for
    // another run still at work.
    const std::string running = ".vornex-new-" + std::to_string(getppid()) + "-1-MENU";
    for (const std::string& name : {stale, running, std::string(".vornex-new-x-MENU"), std::string("MENU")})
        write_bytes(dir / name, "x");
    ASSERT_TRUE(replace_with("MENU", "new"));
    // Only the ended run's file goes. The one with "x" where the process id belongs is not
    // recognised as a new file and is left alone.
    EXPECT_EQ(folder_names(dir), (std::vector<std::string>{running, ".vornex-new-x-MENU", "MENU"}));
}

// Tries for a read lock through a descriptor of its own; success means that no one holds a write
// lock. OFD locks belong to the open file, not the process, so this also detects a lock held by
// the same process. The zeroed fields make the lock cover the whole file, and the close releases
// it.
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
    // Both names carry the id of an ended process, so the id alone would condemn both; the lock on
    // the first is the one difference.
    const std::string held = ".vornex-new-" + std::to_string(ended) + "-1-MENU";
    const std::string stale = ".vornex-new-" + std::to_string(ended) + "-2-MENU";
    write_bytes(dir / stale, "x");
    // The child reports over ready that it has the lock, and then waits on done until the parent
    // lets it go.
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
        // Blocks until the parent closes its end. The descriptor stays open meanwhile and keeps
        // the lock, which ends with the process.
        char end;
        (void)!read(done[0], &end, 1);
        _exit(0);
    }
    char locked = 0;
    // Waits for the child's answer, since a replacement made before the lock is in place would
    // prove nothing.
    ASSERT_EQ(read(ready[0], &locked, 1), 1);
    ASSERT_EQ(locked, 'y');
    // Kept for a later check, so that the child is released and collected first whatever the
    // result.
    const bool replaced = replace_with("MENU", "new");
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
    ASSERT_NE(own, names.end());
    // Seen from a second descriptor, the file must already be locked while it is being written.
    EXPECT_FALSE(lock_taken(dir / *own));
    pc::dos_abandon(file);
    pc::faulty_disk::refuse_unnamed_files(false);
    pc::faulty_disk::stop();
}

// Root writing in a folder that others may write: another user's link there
// could lead root's write to any file on the system.
TEST_F(ReplacementTest, RootFollowsOnlyItsOwnLinksInAFolderOthersWrite) {
    if (geteuid() != 0) GTEST_SKIP() << "only root is kept from others' links";
    constexpr uid_t other = 4242;  // an id without an account is enough
    const fs::path target = dir / "private/FILE";
    const struct {
        const char* name;
        pc::OpenMode mode;
        mode_t folder_mode;
        uid_t folder_owner, link_owner;
        // A link is refused when three things meet: the file is opened for writing, the folder may
        // be written by its group or others, and the link belongs to neither root nor the folder's
        // owner. Each of the last four cases lacks one of them.
        bool followed;
    } cases[] = {
        {"another user's link, for an update", pc::OpenMode::read_write, 0777, 0, other, false},
        {"another user's link, to empty", pc::OpenMode::create, 0777, 0, other, false},
        {"another user's link, to create", pc::OpenMode::create_keep, 0777, 0, other, false},
        {"another user's link, to replace", pc::OpenMode::replace, 0777, 0, other, false},
        {"a folder its group may write", pc::OpenMode::replace, 0770, 0, other, false},
        {"root's own link", pc::OpenMode::read_write, 0777, 0, 0, true},
        {"the folder owner's link", pc::OpenMode::replace, 0777, other, other, true},
        {"a folder only its owner writes", pc::OpenMode::create_keep, 0755, 0, other, true},
        {"reading", pc::OpenMode::read, 0777, 0, other, true},
    };
    for (const auto& test : cases) {
        fs::remove_all(dir / "private");
        fs::create_directories(dir / "private");
        write_bytes(target, "precious");
        ASSERT_EQ(chmod(dir.c_str(), test.folder_mode), 0);
        ASSERT_EQ(chown(dir.c_str(), test.folder_owner, 0), 0);
        fs::remove(dir / "LINK");
        fs::create_symlink(target, dir / "LINK");
        // lchown changes the link itself; chown would follow it and change the target's owner.
        ASSERT_EQ(lchown((dir / "LINK").c_str(), test.link_owner, 0), 0);

        pc::DosFile file;
        const bool opened = pc::dos_open(file, "LINK", test.mode);
        EXPECT_EQ(opened, test.followed) << test.name;
        if (opened && test.mode != pc::OpenMode::read) {
            EXPECT_TRUE(pc::dos_write(file, "NEW")) << test.name;
        }
        const bool closed = pc::dos_close(file);
        if (test.followed) {
            EXPECT_TRUE(closed) << test.name;
        } else {
            EXPECT_EQ(file.why, "is a symbolic link owned by user 4242 in a folder that others may write to; root "
                                "follows only its own links there, and the folder owner's")
                << test.name;
        }
        const bool written = test.followed && test.mode != pc::OpenMode::read;
        // Three bytes are enough for all modes: an update in place leaves "NEWcious", a
        // replacement just "NEW", and an untouched file still starts with "pre".
        EXPECT_EQ(read_bytes(target).substr(0, 3), written ? "NEW" : "pre") << test.name;
        EXPECT_TRUE(fs::is_symlink(dir / "LINK")) << test.name;
    }

    // A link of root's that leads through another user's, and one that leads nowhere yet.
    fs::create_directories(dir / "shared");
    chmod((dir / "shared").c_str(), 0777);
    fs::create_symlink(target, dir / "shared/THEIRS");
    lchown((dir / "shared/THEIRS").c_str(), other, 0);
    // OURS belongs to root and may be followed, but it leads to THEIRS in a folder open to
    // everyone. The check has to be made again at each link on the way.
    fs::create_symlink(dir / "shared/THEIRS", dir / "OURS");
    fs::create_symlink(dir / "private/NEW", dir / "DANGLING");
    lchown((dir / "DANGLING").c_str(), other, 0);
    chmod(dir.c_str(), 0777);
    chown(dir.c_str(), 0, 0);
    pc::DosFile file;
    EXPECT_FALSE(pc::dos_open(file, "OURS", pc::OpenMode::read_write));
    EXPECT_TRUE(file.why.starts_with("leads to " + (dir / "shared/THEIRS").string() + ", a symbolic link owned by"))
        << file.why;
    EXPECT_FALSE(pc::dos_open(file, "DANGLING", pc::OpenMode::create_keep));
    EXPECT_FALSE(fs::exists(dir / "private/NEW")) << "no file is made where the link points";
}

// Another user swaps LINK for a link of theirs right after root first looks at it.
std::string swapped_in_link;
// Put in place of the file layer's open. The real open comes first, so the descriptor returned
// refers to the original link, and the name is changed behind it. Clearing the string limits this
// to one swap each time it is set.
int open_then_swap(const char* path, int flags, mode_t mode) {
    const int fd = pc::system_file_calls().open(path, flags, mode);
    if ((flags & O_PATH) != 0 && std::string_view(path).ends_with("/LINK") && !swapped_in_link.empty()) {
        const std::string theirs = std::string(path) + ".theirs";
        symlink(swapped_in_link.c_str(), theirs.c_str());
        lchown(theirs.c_str(), 4242, 0);
        // symlink cannot overwrite an existing name, so the new link is made beside the old one
        // and renamed over it in one step.
        rename(theirs.c_str(), path);
        swapped_in_link.clear();
    }
    return fd;
}

// The owner root checks and the target it follows come from the same link.
TEST_F(ReplacementTest, RootFollowsTheLinkItCheckedNotOneSwappedInSince) {
    if (geteuid() != 0) GTEST_SKIP() << "only root is kept from others' links";
    ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
    fs::create_directories(dir / "private");
    for (const pc::OpenMode mode : {pc::OpenMode::read_write, pc::OpenMode::replace}) {
        write_bytes(dir / "OURS", "ours");
        write_bytes(dir / "private/FILE", "precious");
        fs::remove(dir / "LINK");
        fs::create_symlink(dir / "OURS", dir / "LINK");
        // Arms the swap for this round; without it the replaced open would act like the normal
        // one.
        swapped_in_link = (dir / "private/FILE").string();
        pc::devices().files.open = open_then_swap;
        pc::DosFile file;
        const bool opened = pc::dos_open(file, "LINK", mode) && pc::dos_write(file, "NEW") && pc::dos_close(file);
        // Restored before the checks, so a failed expectation cannot leave the swapping open in
        // place.
        pc::devices().files = pc::system_file_calls();
        EXPECT_TRUE(opened) << file.why;
        // Shows that the swap took place; if it had not, the two checks below would pass without
        // testing anything.
        EXPECT_TRUE(swapped_in_link.empty()) << "the link was swapped";
        EXPECT_EQ(read_bytes(dir / "private/FILE"), "precious");
        // The write must land where the checked link pointed. An update leaves "NEWs" and a
        // replacement "NEW", so the first three bytes are compared.
        EXPECT_EQ(read_bytes(dir / "OURS").substr(0, 3), "NEW");
    }
}

}  // namespace
}  // namespace vx::test
