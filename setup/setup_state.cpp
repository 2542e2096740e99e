/*
 * Defines the shared state and a read that throws with its own copy of the failed file.
 */
#include "setup_state.h"

namespace vx::setup {

State state;

std::size_t read_or_end_run(pc::DosFile& file, std::string_view dos_name, void* buffer, std::size_t n) {
    const pc::ReadResult got = pc::dos_read(file, buffer, n);
    if (got.failed()) throw ReadFailure{std::string(dos_name), file};
    return got.num_bytes;
}

}  // namespace vx::setup
