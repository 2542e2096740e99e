// Terminal input bytes through the keyboard as a program reads them: keys,
// escape sequences, Alt keys and mouse reports, taken a byte at a time from
// standard input as they arrive. They must give the keys that decoding all of
// the input at once gives, each key's PC bytes whole, and every read must end.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "key_decoder.h"
#include "keyboard.h"
#include "run_state.h"
#include "terminal.h"

namespace {

using Read = std::pair<int, std::optional<pc::MouseEvent>>;

// The keys of `input` decoded at once, as from a single read; a key cut off
// at the end is decoded as complete, as the keyboard does once no more comes.
std::vector<Read> decoded_at_once(std::string_view input) {
    std::vector<Read> keys;
    while (!input.empty()) {
        pc::DecodedKey key = pc::decode_key(input, false);
        if (key.consumed == 0) key = pc::decode_key(input, true);
        if (key.consumed == 0 || key.consumed > input.size() || key.count > 2) std::abort();
        if (key.mouse && (key.count != 2 || key.codes[0] != 0 || key.codes[1] != pc::scan_code(pc::Key::mouse))) std::abort();
        input.remove_prefix(key.consumed);
        if (key.mouse && !pc::terminal::mouse_reported()) continue;
        for (std::size_t i = 0; i < key.count; ++i)
            keys.emplace_back(key.codes[i], i + 1 == key.count ? key.mouse : std::nullopt);
    }
    return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    // Standard input is a pipe that stays open: no key past the input comes,
    // and the input never ends, which would end the run.
    static const int feed = [] {
        int ends[2];
        if (pipe(ends) != 0 || dup2(ends[0], STDIN_FILENO) < 0) std::abort();
        pc::detail::set_sequence_wait(0);  // the whole input is in the pipe before the first read
        return ends[1];
    }();
    // Well inside what the pipe holds, so that the write never waits.
    if (size > 4096) return 0;
    const std::string_view input(reinterpret_cast<const char*>(bytes), size);
    pc::detail::drop_typed_keys();
    if (size > 0 && write(feed, bytes, size) != static_cast<ssize_t>(size)) std::abort();
    std::vector<Read> read;
    while (pc::key_ready(0)) {
        if (read.size() > 2 * size) std::abort();  // more keys than the bytes could make
        const int key = pc::read_key();
        read.emplace_back(key, key == pc::scan_code(pc::Key::mouse) ? pc::mouse_event() : std::nullopt);
    }
    if (read != decoded_at_once(input)) std::abort();
    return 0;
}
