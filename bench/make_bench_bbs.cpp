// Writes a synthetic BBS of 65,535 conferences for the benchmarks: shared
// lists, missing lists, lists of thousands of entries, door lines longer than
// a piece, CR and Ctrl-Z in directory lists. Prints the distinct list files.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "records.h"

namespace fs = std::filesystem;

namespace {

constexpr int conferences = 65535;

void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string bulletins(int n) { return std::string(static_cast<std::size_t>(30 * n), 'b'); }

std::string directories(int n, bool with_cr, bool with_ctrl_z) {
    std::string bytes;
    for (int i = 0; i < n; ++i) {
        std::string record(96, 'd');
        if (with_cr && i % 3 == 0) record[40] = '\r';
        bytes += record;
    }
    if (with_ctrl_z) bytes += "\x1a" + std::string(500, 'z');
    return bytes;
}

std::string doors(int n, int index) {
    std::string bytes;
    for (int i = 0; i < n; ++i) {
        const std::size_t length = static_cast<std::size_t>((i * 37 + index) % 200);  // some lines span several pieces
        bytes += std::string(length, 'D') + (i % 2 ? "\r\n" : "\n");
    }
    return bytes + "\x1a";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-bench-bbs FOLDER\n");
        return 2;
    }
    const fs::path drive = argv[1];
    for (const char* folder : {"BBS/BLT", "BBS/DIR", "BBS/DOOR", "VORNEX"}) fs::create_directories(drive / folder);

    std::set<std::string> lists;
    std::string cnames(2, '\0');
    const std::int16_t rec_length = 548;
    std::memcpy(cnames.data(), &rec_length, 2);
    for (int n = 0; n < conferences; ++n) {
        char record[548] = {};
        std::snprintf(record, 14, "CONF %d", n);
        const int blt = n % 5000, dir = n % 3000, door = n % 1000;
        std::string blt_path = "C:\\BBS\\BLT\\B" + std::to_string(blt) + ".LST";
        std::string dir_path = "C:\\BBS\\DIR\\D" + std::to_string(dir) + ".LST";
        std::string door_path = "C:\\BBS\\DOOR\\R" + std::to_string(door) + ".LST";
        if (n % 97 == 5) blt_path = "C:\\BBS\\BLT\\GONE" + std::to_string(n % 40) + ".LST";
        if (n % 89 == 7) dir_path = "C:\\BBS\\MISSING\\D.LST";
        if (n % 7 == 3) door_path = "";
        std::memcpy(record + 358, blt_path.c_str(), blt_path.size());
        std::memcpy(record + 482, dir_path.c_str(), dir_path.size());
        std::memcpy(record + 296, door_path.c_str(), door_path.size());
        cnames.append(record, sizeof record);
    }
    write_file(drive / "BBS/CNAMES.@@@", cnames);
    for (int i = 0; i < 5000; ++i) write_file(drive / ("BBS/BLT/B" + std::to_string(i) + ".LST"), bulletins(i % 500 == 0 ? 4000 : i % 60));
    for (int i = 0; i < 3000; ++i)
        write_file(drive / ("BBS/DIR/D" + std::to_string(i) + ".LST"), directories(i % 400 == 0 ? 3000 : i % 40, i % 2 == 0, i % 5 == 0));
    for (int i = 0; i < 1000; ++i) write_file(drive / ("BBS/DOOR/R" + std::to_string(i) + ".LST"), doors(i % 250 == 0 ? 5000 : i % 30, i));

    vx::ConfigFile config{};
    vx::set_text(config.CnamesAtLoc, "C:\\BBS\\CNAMES.@@@");
    vx::set_text(config.BBSName, "BENCHMARK BBS");
    vx::set_text(config.CNFNLoc, "C:\\BBS\\CNFN");
    vx::set_text(config.TopFile, "C:\\BBS\\TOP");
    vx::set_text(config.PageSep, "@MORE@@CLS@");
    vx::set_text(config.BotFile, "C:\\BBS\\BOT");
    for (char* code = config.TitleBoxClr; code < reinterpret_cast<char*>(&config.Totals); code += 5) std::memcpy(code, "@X1F", 5);
    write_file(drive / "VORNEX/VORNEX.CFG", std::string(reinterpret_cast<const char*>(&config), sizeof config));
    return 0;
}
