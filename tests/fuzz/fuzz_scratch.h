#pragma once
// One scratch folder per fuzzing process, the current directory and drive C:,
// made under $TMPDIR (or /tmp) and removed when the process ends.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace vx::fuzz {

// Never destroyed, so that the clean-up at exit still has its path.
inline const std::filesystem::path& scratch() {
    static const std::filesystem::path* const dir = [] {
        const char* base = std::getenv("TMPDIR");
        std::string name = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/vornex-fuzz.XXXXXX";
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
        return made;
    }();
    return *dir;
}

inline void put_file(const std::string& name, const std::string& bytes) {
    std::ofstream(scratch() / name, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace vx::fuzz
