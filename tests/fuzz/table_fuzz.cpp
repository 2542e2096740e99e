// The conference table's keys, a click now and then, over any VORNEX.DAT.
// Whatever the keys do, the file keeps its size, every write covers whole
// records where they lie, and only the records the table cursor visited
// change (or any, where a range was asked for: F6 or F7). Input: VORNEX.DAT
// as a length of two bytes, little-endian, and that many bytes; then a key a
// byte: below 128 the character typed, above it one of the table's keys,
// and 255 a click at the cell the next two bytes give.
#include <fcntl.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>

#include "devices.h"
#include "fuzz_scratch.h"
#include "records.h"
#include "setup.h"
#include "setup_state.h"
#include "test_bench.h"

namespace {

constexpr std::size_t record = sizeof(vx::ConfigData);
constexpr std::size_t most_records = 40;  // four screens of the table

using pc::Key;
constexpr Key table_keys[] = {Key::f1, Key::f2,  Key::f3,   Key::f4,   Key::f5,    Key::f6,  Key::f7,
                              Key::f8, Key::f9,  Key::home, Key::up,   Key::pgup,  Key::left, Key::right,
                              Key::end, Key::down, Key::pgdn, Key::insert, Key::del};

struct Watch {
    std::set<int> dat_fds;   // VORNEX.DAT open for writing
    bool bad_write = false;  // a write off the records' bounds
    std::set<std::int32_t> visited;
    pc::FileCalls system;
    pc::BenchCalls bench;
    const pc::BenchCalls* script = nullptr;
};
Watch watch;

int watched_open(int folder, const char* path, int flags, mode_t mode) {
    const int fd = watch.system.open(folder, path, flags, mode);
    if (fd >= 0 && (flags & O_ACCMODE) != O_RDONLY && std::string_view(path).ends_with("VORNEX.DAT")) watch.dat_fds.insert(fd);
    return fd;
}
ssize_t watched_pwrite(int fd, const void* buffer, size_t n, off_t offset) {
    if (watch.dat_fds.contains(fd) && (offset % static_cast<off_t>(record) != 0 || n % record != 0)) watch.bad_write = true;
    return watch.system.pwrite(fd, buffer, n, offset);
}
int watched_close(int fd) {
    watch.dat_fds.erase(fd);
    return watch.system.close(fd);
}
// The record under the cursor at every key the table reads.
int watched_key(std::optional<pc::MouseEvent>& mouse) {
    watch.visited.insert(vx::setup::state.data_from);
    return watch.script->read_key(mouse);
}

std::string dat_now() {
    std::ifstream in(vx::fuzz::scratch() / "VORNEX.DAT", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    static const bool ready = [] {
        vx::fuzz::scratch();
        watch.system = pc::devices().files;
        pc::devices().files.open = watched_open;
        pc::devices().files.pwrite = watched_pwrite;
        pc::devices().files.close = watched_close;
        return true;
    }();
    (void)ready;
    if (size < 2) return 0;
    const std::size_t length = std::min<std::size_t>(bytes[0] | std::size_t{bytes[1]} << 8, most_records * record);
    const std::string old(reinterpret_cast<const char*>(bytes + 2), std::min(length, size - 2));
    vx::fuzz::empty_scratch();
    vx::fuzz::put_file("VORNEX.DAT", old);

    pc::TestBench& bench = pc::start_test("vornex-setup");
    bench.reads_kept = 0;
    bool ranges = false;
    for (std::size_t at = 2 + old.size(); at < size; ++at) {
        const std::uint8_t b = bytes[at];
        if (b == 0) {
            continue;  // the first byte of an extended key: those come whole, below
        } else if (b < 128) {
            bench.type(std::string(1, static_cast<char>(b)));
        } else if (b == 255) {
            const int col = at + 1 < size ? bytes[at + 1] % 82 : 1, row = at + 2 < size ? bytes[at + 2] % 27 : 1;
            bench.mouse({pc::MouseEvent::Kind::click, col, row});
            at += 2;
        } else {
            const Key key = table_keys[(b - 128) % std::size(table_keys)];
            ranges = ranges || key == Key::f6 || key == Key::f7;
            bench.press(key);
        }
    }
    bench.press("Esc");
    watch.script = pc::devices().bench;
    watch.bench = *watch.script;
    watch.bench.read_key = watched_key;
    pc::devices().bench = &watch.bench;
    watch.visited.clear();
    watch.bad_write = false;

    vx::setup::state = {};
    std::memcpy(vx::setup::state.config.DataBoxClr, "@X0B", 5);
    try {
        vx::setup::configconf();
    } catch (const pc::ScriptEnded&) {
        // The keys ran out inside a prompt: the files close as Esc's would.
        pc::dos_close(vx::setup::state.data_i);
        pc::dos_close(vx::setup::state.data_o);
    }
    watch.visited.insert(vx::setup::state.data_from);
    pc::devices().bench = watch.script;
    vx::setup::state = {};
    pc::end_test();

    const std::string now = dat_now();
    if (now.size() != old.size()) std::abort();
    if (watch.bad_write) std::abort();
    for (std::size_t at = 0; at < old.size(); at += record) {
        const bool changed = now.compare(at, record, old, at, record) != 0;
        if (changed && !ranges && !watch.visited.contains(static_cast<std::int32_t>(at / record))) std::abort();
    }
    return 0;
}
