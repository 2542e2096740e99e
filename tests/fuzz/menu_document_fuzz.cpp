// Arbitrary VORNEX.CFG and VORNEX.DAT bytes through the whole generator run.
// Input: one flag byte (bit 0: write the menu to MENU whatever CNFNLoc says),
// then up to 337 bytes of settings, then the conference records.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_scratch.h"
#include "generator.h"
#include "records.h"
#include "session.h"
#include "test_bench.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    vx::fuzz::empty_scratch();
    if (size == 0) return 0;
    const std::string input(reinterpret_cast<const char*>(bytes + 1), size - 1);
    std::string config = input.substr(0, sizeof(vx::ConfigFile));
    if (bytes[0] & 1) {
        config.resize(sizeof(vx::ConfigFile), '\0');
        std::memcpy(config.data() + offsetof(vx::ConfigFile, CNFNLoc), "MENU", 5);
    }
    vx::fuzz::put_file("VORNEX.CFG", config);
    vx::fuzz::put_file("VORNEX.DAT", input.size() > config.size() ? input.substr(sizeof(vx::ConfigFile)) : "");
    auto& bench = pc::start_test();
    bench.clock = pc::DateTime{2024, 3, 5, 9, 7, 3};
    vx::gen::vornex_main();
    return 0;
}
