// Arbitrary CNAMES.@@@ bytes through the whole scan, with a few list files
// (bulletins, directories with CR and Ctrl-Z, doors) that its records may name.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_scratch.h"
#include "records.h"
#include "scanner.h"
#include "session.h"
#include "test_bench.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    static const bool ready = [] {
        vx::fuzz::scratch();
        vx::ConfigFile config{};
        vx::set_text(config.CnamesAtLoc, "CNAMES.@@@");
        vx::fuzz::put_file("VORNEX.CFG", std::string(reinterpret_cast<const char*>(&config), 242));
        vx::fuzz::put_file("B", std::string(95, 'b'));
        vx::fuzz::put_file("D", std::string(100, 'd') + "\r\r" + std::string(100, 'd') + "\x1a" + std::string(96, 'd'));
        vx::fuzz::put_file("R", std::string(200, 'r') + "\r\n\n" + std::string(78, 'r') + "\n\x1a\n");
        return true;
    }();
    (void)ready;
    vx::fuzz::put_file("CNAMES.@@@", std::string(reinterpret_cast<const char*>(bytes), size));
    // Start each run from no stored records, so runs do not grow the file.
    std::filesystem::remove(vx::fuzz::scratch() / "VORNEX.DAT");
    pc::start_test();
    vx::scan::gleantor_main();
    return 0;
}
