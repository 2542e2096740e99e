#pragma once
// One scratch folder per fuzzing process, the current directory and drive C:.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace vx::fuzz {

inline const std::filesystem::path& scratch() {
    static const std::filesystem::path dir = [] {
        char name[] = "/tmp/vornex-fuzz.XXXXXX";
        if (mkdtemp(name) == nullptr) std::abort();
        std::filesystem::current_path(name);
        setenv("VORNEX_DRIVE_C", name, 1);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::current_path("/", ignored);
            std::filesystem::remove_all(scratch(), ignored);
        });
        return std::filesystem::path(name);
    }();
    return dir;
}

inline void put_file(const std::string& name, const std::string& bytes) {
    std::ofstream(scratch() / name, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace vx::fuzz
