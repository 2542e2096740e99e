// Arbitrary CNAMES.@@@ bytes through the whole scan, with a few list files
// (bulletins, directories with CR and Ctrl-Z, doors) that its records may name.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "cnames.h"
#include "fuzz_scratch.h"
#include "records.h"
#include "scanner.h"
#include "session.h"
#include "test_bench.h"

namespace {

// Each record takes the scan through the same steps, so the file ends after
// its fourth, which is enough for a list named again and totals carried on:
// past that an input only repeats them, at about a third of a millisecond a
// record here, time that finds more in new inputs.
std::string_view first_records(const std::uint8_t* bytes, std::size_t size) {
    constexpr std::int64_t most_records = 4;
    const std::string_view all(reinterpret_cast<const char*>(bytes), size);
    if (size < sizeof(vx::Int16LE)) return all;
    vx::Int16LE length_field{};
    std::memcpy(&length_field, bytes, sizeof length_field);
    const std::int64_t length = vx::get(length_field);
    if (length <= 0) return all;
    const std::int64_t end = 2 + (most_records - 1) * length + std::int64_t{sizeof(vx::scan::CNamesAtRecord)};
    return all.substr(0, static_cast<std::size_t>(std::min<std::int64_t>(end, static_cast<std::int64_t>(size))));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    static const bool ready = [] {
        vx::fuzz::scratch();
        vx::fuzz::put_settings(242);
        vx::fuzz::put_file("B", std::string(95, 'b'));
        vx::fuzz::put_file("D", std::string(100, 'd') + "\r\r" + std::string(100, 'd') + "\x1a" + std::string(96, 'd'));
        vx::fuzz::put_file("R", std::string(200, 'r') + "\r\n\n" + std::string(78, 'r') + "\n\x1a\n");
        return true;
    }();
    (void)ready;
    vx::fuzz::put_file("CNAMES.@@@", std::string(first_records(bytes, size)));
    // Each run starts from no stored records, and the folder stays as it was:
    // a folder changed that moment is listed again at every lookup.
    vx::fuzz::put_file("VORNEX.DAT", "");
    pc::start_test();
    vx::scan::gleantor_main();
    // Everything the run kept is let go, so that an input frees all it took
    // and libFuzzer has no leak to look for; it runs each such input twice.
    vx::scan::reset_state();
    pc::end_test();
    return 0;
}
