#pragma once
// Scratch folders, fixture files and records for the tests.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cctype>
#include <csignal>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "records.h"

namespace vx::test {

namespace fs = std::filesystem;

// The name gtest gives a case of a table, made of the words that describe it
// ("insert, then overwrite" is insert_then_overwrite): the same on every run,
// where gtest's own would print the case's bytes, pointers and all.
struct CaseName {
    template <class Param>
    std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
        std::string name;
        for (const char* ch = info.param.name; *ch != '\0'; ++ch) {
            if (std::isalnum(static_cast<unsigned char>(*ch))) name += *ch;
            else if (!name.empty() && name.back() != '_') name += '_';
        }
        return name;
    }
};

// The tests map the drives they use: drive variables of whoever runs them,
// as a sysop may have, would change what every lookup finds.
inline const bool drive_variables_cleared = [] {
    std::vector<std::string> names;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view variable = *entry;
        if (variable.starts_with("VORNEX_DRIVE_")) names.emplace_back(variable.substr(0, variable.find('=')));
    }
    for (const auto& name : names) unsetenv(name.c_str());
    return true;
}();

// Files larger than `bytes` cannot be written while it lives, as on a full
// disk, and for root too; the limit's signal is ignored so that writes fail.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*previous_handler_)(int) = SIG_DFL;
};

// A fresh folder that is the current directory and drive C: for one test.
class ScratchDir : public ::testing::Test {
protected:
    void SetUp() override {
        const char* base = std::getenv("TMPDIR");
        std::string name = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/vornex-test.XXXXXX";
        ASSERT_NE(mkdtemp(name.data()), nullptr);
        dir = name;
        previous = fs::current_path();
        fs::current_path(dir);
        setenv("VORNEX_DRIVE_C", dir.c_str(), 1);
    }
    void TearDown() override {
        fs::current_path(previous);
        unsetenv("VORNEX_DRIVE_C");
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    fs::path dir;
    fs::path previous;
};

inline void write_bytes(const fs::path& path, const std::string& bytes) {
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

template <typename Record>
std::string bytes_of(const Record& record) {
    return {reinterpret_cast<const char*>(&record), sizeof record};
}

template <typename Record>
Record record_from(const std::string& bytes, std::size_t offset = 0) {
    Record record{};
    std::memcpy(&record, bytes.data() + offset, sizeof record);
    return record;
}

inline void set_code(ColourCode& field, const char* code) { std::memcpy(field, code, 5); }

inline ConfigData make_record(std::int32_t number, const char* name, const char* desc = "", const char* net = "",
                              std::int16_t blt = 0, std::int16_t dir = 0, std::int16_t dor = 0) {
    ConfigData data{};
    set(data.ConfNum, number);
    set_text(data.ConfName, name);
    set_text(data.Descript, desc);
    set_text(data.NetId, net);
    for (char* field : {data.NumberColor, data.NameColor, data.DescColor, data.BltColor, data.DirColor,
                        data.DoorColor, data.NetColor})
        std::memcpy(field, "@X07", 5);
    set(data.TotBlt, blt);
    set(data.TotDir, dir);
    set(data.TotDor, dor);
    return data;
}

}  // namespace vx::test
