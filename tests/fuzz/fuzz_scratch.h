#pragma once
// One scratch folder per fuzzing process, the current directory and drive C:,
// made under $TMPDIR (else in memory, /dev/shm, where there is one, else /tmp)
// and removed when the process ends. Its files are thrown away, so the file
// layer's syncs are skipped: a sync is a wait for the disk at every input.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "devices.h"
#include "records.h"

namespace vx::fuzz {

// Never destroyed, so that the clean-up at exit still has its path.
inline const std::filesystem::path& scratch() {
    static const std::filesystem::path* const dir = [] {
        const char* base = std::getenv("TMPDIR");
        if (base == nullptr || *base == '\0') base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string name = std::string(base) + "/vornex-fuzz.XXXXXX";
        if (mkdtemp(name.data()) == nullptr) std::abort();
        auto* made = new std::filesystem::path(name);
        std::filesystem::current_path(*made);
        setenv("VORNEX_DRIVE_C", made->c_str(), 1);
        std::atexit([] {
            // Only the folder this process made, and from outside it.
            std::error_code ignored;
            std::filesystem::current_path(scratch().parent_path(), ignored);
            if (scratch().filename().string().starts_with("vornex-fuzz.")) std::filesystem::remove_all(scratch(), ignored);
        });
        pc::devices().files.fsync = [](int) { return 0; };
        return made;
    }();
    return *dir;
}

// Each input starts from an empty folder, as the first did, whatever the
// last one wrote: the folder neither grows nor carries one input into the next.
inline void empty_scratch() {
    for (const auto& entry : std::filesystem::directory_iterator(scratch())) std::filesystem::remove_all(entry.path());
}

inline void put_file(const std::string& name, const std::string& bytes) {
    std::ofstream(scratch() / name, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// VORNEX.CFG naming CNAMES.@@@ in the scratch folder, cut to its first `bytes`:
// the scan reads only the leading fields.
inline void put_settings(std::size_t bytes = sizeof(ConfigFile)) {
    ConfigFile config{};
    set_text(config.CnamesAtLoc, "CNAMES.@@@");
    put_file("VORNEX.CFG", std::string(reinterpret_cast<const char*>(&config), std::min(bytes, sizeof config)));
}

}  // namespace vx::fuzz
