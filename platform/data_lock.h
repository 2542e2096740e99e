#pragma once
// The lock that keeps the programs sharing a folder from undoing each other's
// writes of VORNEX.DAT and VORNEX.CFG. It lives in VORNEX.LCK beside them, a
// file that is never replaced (VORNEX.CFG is, and a lock on it would go with
// its first save), and is a kernel lock of the open file: it ends with the
// process however that ends, so no kill leaves a stale lock.
//
// Two locks share the file:
// - the writer's lock, held by one program for as long as it may write (the
//   scan, an open table, form or box editor); whoever takes it holds the data
//   as it is in the files, and its name and process id go into the file;
// - the change lock, held by a writer around each write and shared by readers
//   for their whole read, so that a reader never sees half a change.
#include <chrono>
#include <optional>
#include <string>

#include "child.h"

namespace pc {

// Who holds the writer's lock, as the holder wrote it into VORNEX.LCK.
struct LockHolder {
    std::string program;  // empty when the file does not say
    long pid = 0;
    bool operator==(const LockHolder&) const = default;
};

// The exit status of a program that found the data files held too long:
// EX_TEMPFAIL of sysexits, try again later.
inline constexpr int busy_status = 75;

enum class LockState { taken, busy, failed };

// Takes the writer's lock of the current folder without waiting. busy: another
// process has it, named in `holder`. failed: VORNEX.LCK cannot be opened or
// locked, for the reason in `why`. Taking it again while held is `taken`.
LockState take_writer_lock(LockHolder& holder, std::string& why);
// Gives it back; nothing when it is not held.
void release_writer_lock();
bool writer_lock_held();
// Before a holder's write that needs no change lock (VORNEX.CFG is replaced
// whole): false, with the reason, when VORNEX.LCK was removed and the lock
// cannot be kept, the same as ChangeLock(true) refuses. True when not held.
bool writer_lock_kept(std::string& why);

// A held writer's lock handed on to a child program, so that nothing can
// take it between this program's letting it go and the child's taking it:
// the child shares the open file, and with it the lock. None when not held.
std::optional<HandedFile> writer_lock_for_child();
// After that child has ended: the lock is this program's again, as are the
// name in VORNEX.LCK and a change lock the child may have left. False when the
// child gave it up and another program has it now.
bool take_writer_lock_back();
// In the child: takes the writer's lock its parent handed on, when the
// environment names a descriptor that is VORNEX.LCK of this folder and holds
// that lock. False, and nothing changed, otherwise; the entry is removed from
// the environment either way.
bool adopt_handed_writer_lock();
// "VORNEX.DAT and VORNEX.CFG are being edited by vornex-setup, process 1234":
// the line for a program that found the lock busy.
std::string busy_line(const LockHolder& holder);

// "VORNEX.DAT and VORNEX.CFG are being read by vornex, process 1234": the
// line for a writer that a reader kept waiting; without the process when 0.
std::string reading_line(long pid);

// The change lock, for a writer's write (exclusive) or a reader's read
// (shared). Each waits for the other at most `patience`: a writer that
// stalls, stopped or suspended, must not keep a reader waiting for ever, nor
// a reader a writer. Then it is `refused`, with who holds the lock in `why`.
// Without a lock file that can be opened (a folder this reader may not write
// and no writer has used) nothing is held, as nothing can be written there
// either. Taken again while held, it is held at once.
struct ChangeLock {
    explicit ChangeLock(bool writing, std::chrono::milliseconds patience = std::chrono::milliseconds::max());
    ~ChangeLock();
    ChangeLock(const ChangeLock&) = delete;
    ChangeLock& operator=(const ChangeLock&) = delete;
    bool held = false;
    bool refused = false;
    bool by_reader = false;  // a writer refused because a reader held the lock all that time
    // "VORNEX.DAT and VORNEX.CFG are being read by vornex, process 1234", or
    // for a reader "… are being written by gleantor, process 1234"
    std::string why;
};

// Closes VORNEX.LCK, for a test that changes folders between runs.
void forget_lock_file();

}  // namespace pc
