#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "data_lock.h"
#include "scanner.h"
#include "session.h"

namespace vx::scan {

namespace {

constexpr auto retry_interval = std::chrono::milliseconds(200);

}  // namespace

int locked_run(int wait_seconds) {
    // Started by a setup that holds the lock: it is ours for this run.
    pc::adopt_handed_writer_lock();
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
                pc::note_failure(change.why);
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
