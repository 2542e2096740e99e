// Writes a synthetic BBS for the benchmarks, 65,535 conferences unless told.
// "spread" (the default): shared lists, missing lists, lists of thousands of
// entries, door lines longer than a piece, CR and Ctrl-Z in directory lists.
// "lower" and "missing": every list in one folder, each conference with lists
// of its own; "lower" names them on disk in lower case, as a copy from a DOS
// disk often does, and "missing" leaves out the door list of one in eleven.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "records.h"

namespace fs = std::filesystem;

namespace {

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

struct ListNames {
    std::string blt, dir, door;
};

void put_conference(std::string& cnames, int n, const ListNames& names) {
    char record[548] = {};
    const std::string name = ("CONF " + std::to_string(n)).substr(0, 13);
    std::memcpy(record, name.c_str(), name.size());
    std::memcpy(record + 358, names.blt.c_str(), names.blt.size());
    std::memcpy(record + 482, names.dir.c_str(), names.dir.size());
    std::memcpy(record + 296, names.door.c_str(), names.door.size());
    cnames.append(record, sizeof record);
}

std::string cnames_start() {
    std::string cnames(2, '\0');
    const std::int16_t rec_length = 548;
    std::memcpy(cnames.data(), &rec_length, 2);
    return cnames;
}

void write_spread_lists(const fs::path& drive, int conferences) {
    for (const char* folder : {"BBS/BLT", "BBS/DIR", "BBS/DOOR"}) fs::create_directories(drive / folder);
    std::string cnames = cnames_start();
    for (int n = 0; n < conferences; ++n) {
        const int blt = n % 5000, dir = n % 3000, door = n % 1000;
        ListNames names{"C:\\BBS\\BLT\\B" + std::to_string(blt) + ".LST", "C:\\BBS\\DIR\\D" + std::to_string(dir) + ".LST",
                        "C:\\BBS\\DOOR\\R" + std::to_string(door) + ".LST"};
        if (n % 97 == 5) names.blt = "C:\\BBS\\BLT\\GONE" + std::to_string(n % 40) + ".LST";
        if (n % 89 == 7) names.dir = "C:\\BBS\\MISSING\\D.LST";
        if (n % 7 == 3) names.door = "";
        put_conference(cnames, n, names);
    }
    write_file(drive / "BBS/CNAMES.@@@", cnames);
    for (int i = 0; i < 5000; ++i) write_file(drive / ("BBS/BLT/B" + std::to_string(i) + ".LST"), bulletins(i % 500 == 0 ? 4000 : i % 60));
    for (int i = 0; i < 3000; ++i)
        write_file(drive / ("BBS/DIR/D" + std::to_string(i) + ".LST"), directories(i % 400 == 0 ? 3000 : i % 40, i % 2 == 0, i % 5 == 0));
    for (int i = 0; i < 1000; ++i) write_file(drive / ("BBS/DOOR/R" + std::to_string(i) + ".LST"), doors(i % 250 == 0 ? 5000 : i % 30, i));
}

std::string lower(std::string text) {
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// A file name such as B12.LST, appended piece by piece: GCC 12 at -O3 warns
// falsely (-Wrestrict) on a one-letter literal + a string.
std::string numbered_file(char letter, int n, const char* extension = ".LST") {
    std::string name(1, letter);
    name += std::to_string(n);
    name += extension;
    return name;
}

// Every list in BBS\LISTS: a bulletin and a directory list per conference,
// a door list for one in five.
void write_one_folder_lists(const fs::path& drive, int conferences, bool lower_case, bool some_missing) {
    const std::string folder = lower_case ? "bbs/lists/" : "BBS/LISTS/";
    fs::create_directories(drive / folder);
    std::string cnames = cnames_start();
    const auto on_disk = [&](const std::string& name) { return drive / (folder + (lower_case ? lower(name) : name)); };
    for (int n = 0; n < conferences; ++n) {
        const std::string blt = numbered_file('B', n), dir = numbered_file('D', n), door = numbered_file('R', n - n % 5);
        const bool door_missing = some_missing && n % 11 == 10;
        put_conference(cnames, n, {"C:\\BBS\\LISTS\\" + blt, "C:\\BBS\\LISTS\\" + dir,
                                   "C:\\BBS\\LISTS\\" + (door_missing ? numbered_file('X', n, ".DOR") : door)});
        write_file(on_disk(blt), bulletins(n % 60));
        write_file(on_disk(dir), directories(n % 40, n % 2 == 0, n % 5 == 0));
        if (n % 5 == 0) write_file(on_disk(door), doors(n % 30, n));
    }
    write_file(drive / (lower_case ? "bbs/cnames.@@@" : "BBS/CNAMES.@@@"), cnames);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string layout = argc > 3 ? argv[3] : "spread";
    const int conferences = argc > 2 ? std::atoi(argv[2]) : 65535;
    const char* usage = "usage: make-bench-bbs FOLDER [CONFERENCES [spread|lower|missing]]\n";
    if (argc == 2 && std::string_view(argv[1]) == "--help") {
        std::printf("%s", usage);
        return 0;
    }
    // An option is never taken for the folder: a bench BBS is some 75 MB.
    if (argc < 2 || argc > 4 || argv[1][0] == '-' || conferences <= 0 ||
        (layout != "spread" && layout != "lower" && layout != "missing")) {
        std::fprintf(stderr, "%s", usage);
        return 2;
    }
    const fs::path drive = argv[1];
    fs::create_directories(drive / "VORNEX");
    if (layout == "spread")
        write_spread_lists(drive, conferences);
    else
        write_one_folder_lists(drive, conferences, layout == "lower", layout == "missing");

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
