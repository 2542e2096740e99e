#include <chrono>

#include "data_lock.h"
#include "dos_file.h"
#include "generator.h"
#include "session.h"

namespace vx::gen {

int locked_run(int wait_seconds) {
    // A folder without settings is no data folder: the run fails there
    // before a lock file is made in it.
    pc::DosFile settings;
    if (!pc::dos_open(settings, "VORNEX.CFG", pc::OpenMode::read, false, pc::Trust::chooses_paths)) return vornex_main(settings);
    pc::dos_close(settings);
    // A record being written by the setup or the scan is read once it is
    // whole; a writer that stalls (a stopped scan) keeps the menu out no
    // longer than --wait.
    const pc::ChangeLock reading(false, std::chrono::seconds(wait_seconds));
    if (reading.refused) {
        pc::note_failure(reading.why);
        return pc::busy_status;
    }
    return vornex_main();
}

}  // namespace vx::gen
