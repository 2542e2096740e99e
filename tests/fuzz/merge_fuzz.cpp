// The scan over a VORNEX.DAT from an earlier run and list files of any
// contents, as well as any CNAMES.@@@: what the sysop gave each conference
// (description, NetId, colours) must come through a scan that succeeds as it
// was. Input: VORNEX.DAT, the bulletin list B, the directory D and the door
// list R, each as a length of two bytes, little-endian, and that many bytes
// (fewer where the input ends); then CNAMES.@@@, whose records may name them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "cnames.h"
#include "fuzz_scratch.h"
#include "records.h"
#include "scanner.h"
#include "session.h"
#include "test_bench.h"

namespace {

std::string_view next_part(std::string_view& input) {
    if (input.size() < 2) return input.substr(input.size());
    const std::size_t length = static_cast<unsigned char>(input[0]) | std::size_t{static_cast<unsigned char>(input[1])} << 8;
    input.remove_prefix(2);
    const std::string_view part = input.substr(0, std::min(length, input.size()));
    input.remove_prefix(part.size());
    return part;
}

// As for the scan target: four records show all a scan does, and each one more costs time.
std::string_view first_records(std::string_view all) {
    constexpr std::int64_t most_records = 4;
    if (all.size() < sizeof(vx::Int16LE)) return all;
    vx::Int16LE length_field{};
    std::memcpy(&length_field, all.data(), sizeof length_field);
    const std::int64_t length = vx::get(length_field);
    if (length <= 0) return all;
    const std::int64_t end = 2 + (most_records - 1) * length + std::int64_t{sizeof(vx::scan::CNamesAtRecord)};
    return all.substr(0, static_cast<std::size_t>(std::min<std::int64_t>(end, static_cast<std::int64_t>(all.size()))));
}

std::string file(const char* name) {
    std::ifstream in(vx::fuzz::scratch() / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What the scan keeps of a record: all but the number, the name and the counts.
constexpr std::size_t kept_from = offsetof(vx::ConfigData, Descript), kept_to = offsetof(vx::ConfigData, TotBlt);
constexpr std::size_t record = sizeof(vx::ConfigData);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    static const bool ready = [] {
        vx::fuzz::scratch();
        vx::fuzz::put_settings();
        return true;
    }();
    (void)ready;
    std::string_view input(reinterpret_cast<const char*>(bytes), size);
    const std::string old(next_part(input));
    vx::fuzz::put_file("VORNEX.DAT", old);
    for (const char* list : {"B", "D", "R"}) vx::fuzz::put_file(list, std::string(next_part(input)));
    vx::fuzz::put_file("CNAMES.@@@", std::string(first_records(input)));
    pc::start_test();
    const int status = vx::scan::gleantor_main();
    vx::scan::reset_state();
    pc::end_test();
    if (status != 0) return 0;
    const std::string now = file("VORNEX.DAT");
    for (std::size_t at = 0; at + record <= std::min(old.size(), now.size()); at += record)
        if (now.compare(at + kept_from, kept_to - kept_from, old, at + kept_from, kept_to - kept_from) != 0) std::abort();
    return 0;
}
