#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "data_lock.h"
#include "dos_file.h"
#include "scanner.h"
#include "session.h"

namespace vx::scan {

namespace {

constexpr auto retry_interval = std::chrono::milliseconds(200);

// Anyone who may read VORNEX.LCK can hold a reader's lock on it, and so keep
// the scan out: the sysop is told, as the process named may be no vornex.
constexpr std::string_view any_reader =
    "; a reader's lock of VORNEX.LCK kept the scan out all that time, and any user who may read that file can "
    "hold one, so it may be another user's program";

}  // namespace

int locked_run(int wait_seconds) {
    // Started by a setup that holds the lock: it is ours for this run.
    pc::adopt_handed_writer_lock();
    // A folder without settings is no data folder: the scan fails there
    // before a lock file is made in it.
    pc::DosFile settings;
    if (!pc::dos_open(settings, "VORNEX.CFG", pc::OpenMode::read, false, pc::Trust::chooses_paths)) return gleantor_main(settings);
    pc::dos_close(settings);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(wait_seconds);
    for (;;) {
        pc::LockHolder holder;
        std::string why;
        switch (pc::take_writer_lock(holder, why)) {
        case pc::LockState::taken: {
            // No reader sees the file while records are half old, half new; a
            // reader that stalls keeps the scan out no longer than --wait.
            const auto left = std::max(deadline - std::chrono::steady_clock::now(), std::chrono::steady_clock::duration{});
            const pc::ChangeLock change(true, std::chrono::ceil<std::chrono::milliseconds>(left));
            if (change.refused) {
                pc::release_writer_lock();
                pc::note_failure(change.by_reader ? change.why + std::string(any_reader) : change.why);
                return busy_status;
            }
            return gleantor_main();
        }
        case pc::LockState::failed: pc::note_failure(why); return 1;
        case pc::LockState::busy:
            // Nothing is touched: the table open elsewhere keeps its own view.
            if (std::chrono::steady_clock::now() >= deadline) {
                pc::note_failure(pc::busy_line(holder));
                return busy_status;
            }
            std::this_thread::sleep_for(retry_interval);
        }
    }
}

}  // namespace vx::scan
