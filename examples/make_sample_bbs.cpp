// Writes the sample BBS: a drive C: folder with CNAMES.@@@ where the setup
// form looks for it first, its bulletin, directory and door lists, a VORNEX
// folder with the settings and the descriptions a sysop entered earlier, and
// a FIRST folder for a first run that takes the form's defaults. The same
// bytes every time.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "colour_code.h"
#include "records.h"

namespace fs = std::filesystem;

namespace {

struct Conference {
    const char* name;
    const char* bulletins;    // DOS paths as the BBS stores them
    const char* directories;
    const char* doors;
    const char* description;  // what the sysop entered earlier, if anything
    const char* net_id;
    // Null for a conference without an earlier entry. write_settings stops at the first null, so
    // described conferences must stand before the others in the table.
    const char* name_colour;
};

// The position in the table is the conference number. write_cnames stores all twelve,
// write_settings the first six, as numbers 0 to 5. Some lists are shared: SYSOPS names MAIN's
// doors and FIDONET names MAIN's bulletins. SHAREWARE names a directory list that write_lists does
// not create.
const Conference conferences[] = {
    {"MAIN BOARD", "C:\\PCB\\MAIN\\BLT.LST", "C:\\PCB\\MAIN\\DIR.LST", "C:\\PCB\\MAIN\\DOORS.LST", "General chat and news", "", "@X0E"},
    {"SYSOPS", "C:\\PCB\\SYSOPS\\BLT.LST", "C:\\PCB\\SYSOPS\\DIR.LST", "C:\\PCB\\MAIN\\DOORS.LST", "Sysops helping sysops", "SYSNET", "@X0C"},
    {"PROGRAMMING", "C:\\PCB\\PROG\\BLT.LST", "C:\\PCB\\PROG\\DIR.LST", "C:\\PCB\\PROG\\DOORS.LST", "C, Pascal and assembler", "DEVNET", "@X0B"},
    {"HAM RADIO", "C:\\PCB\\HAM\\BLT.LST", "C:\\PCB\\HAM\\DIR.LST", "", "Packet, DX and contests", "HAMNET", "@X0A"},
    {"GAMES", "C:\\PCB\\GAMES\\BLT.LST", "C:\\PCB\\GAMES\\DIR.LST", "C:\\PCB\\GAMES\\DOORS.LST", "Door games and high scores", "", "@X8D"},
    {"FIDONET", "C:\\PCB\\MAIN\\BLT.LST", "C:\\PCB\\FIDO\\DIR.LST", "", "FidoNet echo mail", "FIDO", "@X03"},
    {"AMIGA", "C:\\PCB\\AMIGA\\BLT.LST", "C:\\PCB\\AMIGA\\DIR.LST", "", "", "", nullptr},
    {"ATARI ST", "C:\\PCB\\ATARI\\BLT.LST", "C:\\PCB\\ATARI\\DIR.LST", "", "", "", nullptr},
    {"HARDWARE", "C:\\PCB\\HARD\\BLT.LST", "C:\\PCB\\HARD\\DIR.LST", "C:\\PCB\\HARD\\DOORS.LST", "", "", nullptr},
    {"TRADING POST", "C:\\PCB\\TRADE\\BLT.LST", "C:\\PCB\\TRADE\\DIR.LST", "", "", "", nullptr},
    {"SHAREWARE", "C:\\PCB\\SHARE\\BLT.LST", "C:\\PCB\\SHARE\\MISSING.LST", "", "", "", nullptr},
    {"OS/2 USERS", "C:\\PCB\\OS2\\BLT.LST", "C:\\PCB\\OS2\\DIR.LST", "", "", "", nullptr},
};

void write_file(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary);
    // An open that failed is not tested here: the write then does nothing and the stream's error
    // state lasts until the check below.
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing comes before the check because buffered bytes may reach the disk only now, and a
    // full disk would otherwise go unnoticed.
    file.close();
    if (!file) throw std::runtime_error(path.string() + ": could not be written");
}

std::string padded(std::string text, std::size_t width) {
    // resize also cuts a text longer than the width, so the fixed-size records below keep their
    // length either way.
    text.resize(width, ' ');
    return text;
}

std::string bulletin_list(int count) {
    std::string bytes;
    // One entry is 30 bytes: the path padded with blanks to 29, then a NUL. A count of 0 gives an
    // empty list.
    for (int i = 1; i <= count; ++i) bytes += padded("C:\\PCB\\GEN\\BLT" + std::to_string(i), 29) + '\0';
    return bytes;
}

std::string directory_list(int count, const std::string& area) {
    std::string bytes;
    for (int i = 1; i <= count; ++i) {
        // One entry is 30 + 30 + 35 + 1 = 96 bytes with no separator, so the 12 entries of PROG
        // make 1152 bytes.
        bytes += padded("C:\\PCB\\" + area + "\\DIR" + std::to_string(i), 30);
        bytes += padded("D:\\FILES\\" + area + std::to_string(i) + "\\", 30);
        bytes += padded(area + " files, area " + std::to_string(i), 35);
        bytes += 'N';
    }
    return bytes;
}

std::string door_list(const std::vector<std::string>& doors) {
    std::string bytes;
    for (const auto& door : doors) bytes += door + "\r\n";
    // The byte 1A is the DOS end-of-text mark; it follows the last line even when the list has no
    // doors.
    return bytes + "\x1a";
}

template <std::size_t N>
void put(char (&field)[N], const std::string& text) {
    vx::set_text(field, text);
}

void write_cnames(const fs::path& drive) {
    std::string bytes;
    const std::int16_t rec_length = 548;
    // The file begins with the record length in two bytes, then come the records: 2 + 12 * 548 =
    // 6578 bytes in all.
    bytes.append(reinterpret_cast<const char*>(&rec_length), 2);
    for (const Conference& conf : conferences) {
        // The zeroed record supplies the NUL behind every text, as the copies below leave theirs
        // out. Nothing checks lengths here: a door path must stay under 62 bytes (296 to 358) and
        // a directory path under 66 (482 to 548).
        char record[548] = {};
        std::memcpy(record, conf.name, std::strlen(conf.name));
        std::memcpy(record + 296, conf.doors, std::strlen(conf.doors));
        std::memcpy(record + 358, conf.bulletins, std::strlen(conf.bulletins));
        std::memcpy(record + 482, conf.directories, std::strlen(conf.directories));
        bytes.append(record, sizeof record);
    }
    write_file(drive / "PCB" / "MAIN" / "CNAMES.@@@", bytes);
}

void write_lists(const fs::path& drive) {
    const struct {
        const char* area;
        int bulletins, directories;
    } areas[] = {{"MAIN", 6, 4}, {"SYSOPS", 2, 3}, {"PROG", 4, 12}, {"HAM", 3, 5}, {"GAMES", 1, 8}, {"FIDO", 0, 20},
                 {"AMIGA", 2, 7}, {"ATARI", 1, 6}, {"HARD", 3, 9}, {"TRADE", 1, 2}, {"SHARE", 5, 0}, {"OS2", 2, 4}};
    for (const auto& area : areas) {
        // FIDO gets no bulletin list, since its conference uses MAIN's. Another area with a count
        // of 0 would get an empty file instead.
        if (area.bulletins > 0 || std::strcmp(area.area, "FIDO") != 0)
            write_file(drive / "PCB" / area.area / "BLT.LST", bulletin_list(area.bulletins));
        // SHARE has 0 directories, so its folder holds a bulletin list and no DIR.LST.
        if (area.directories > 0) write_file(drive / "PCB" / area.area / "DIR.LST", directory_list(area.directories, area.area));
    }
    write_file(drive / "PCB/MAIN/DOORS.LST", door_list({"TRADEWARS  C:\\DOORS\\TW2002.BAT", "LORD       C:\\DOORS\\LORD.BAT", "BLACKJACK  C:\\DOORS\\BJ.BAT"}));
    write_file(drive / "PCB/PROG/DOORS.LST", door_list({"QWKMAIL    C:\\DOORS\\QWK.BAT"}));
    write_file(drive / "PCB/GAMES/DOORS.LST", door_list({"GALACTIC   C:\\DOORS\\GE.BAT", "USURPER    C:\\DOORS\\USURPER.BAT", "PIMPWARS   C:\\DOORS\\PW.BAT", "SOLAR REALMS C:\\DOORS\\SRE.BAT", "OOII       C:\\DOORS\\OOII.BAT"}));
    write_file(drive / "PCB/HARD/DOORS.LST", door_list({"BENCHMARK  C:\\DOORS\\BENCH.BAT", "PRICELIST  C:\\DOORS\\PRICES.BAT"}));
}

void write_settings(const fs::path& drive) {
    // Zeroed first, because put leaves the bytes behind a text's NUL as they are and the whole
    // struct goes into the file.
    vx::ConfigFile config{};
    put(config.CnamesAtLoc, "C:\\PCB\\MAIN\\CNAMES.@@@");
    put(config.BBSName, "THE VORNEX DEMO BBS");
    put(config.CNFNLoc, "C:\\PCB\\GEN\\CNFN");
    put(config.TopFile, "C:\\PCB\\GEN\\CNFNTOP");
    put(config.PageSep, "@MORE@@CLS@");
    put(config.BotFile, "C:\\PCB\\GEN\\CNFNBOT");
    // The colour fields decay to char pointers so that one table can hold them all; the cast in
    // the loop below gives them back their array type. The numbers are foreground, then
    // background.
    struct {
        char* field;
        int fore, back;
    } colours[] = {
        {config.TitleBoxClr, 11, 1}, {config.DataBoxClr, 9, 0}, {config.TotalBoxClr, 11, 1}, {config.BBSColor, 14, 1},
        {config.SysColor, 15, 1},    {config.TitleColor, 15, 1}, {config.TimeColor, 10, 1},  {config.NumberColor, 15, 0},
        {config.NameColor, 15, 0},   {config.DescColor, 15, 0},  {config.BltColor, 15, 0},   {config.DirColor, 15, 0},
        {config.DoorColor, 15, 0},   {config.NetColor, 15, 0},   {config.TotBlt, 14, 1},     {config.TotDir, 14, 1},
        {config.TotDoor, 14, 1},     {config.TotConf, 14, 1},    {config.TotText, 15, 1},
    };
    for (auto& colour : colours) vx::build_code(*reinterpret_cast<vx::ColourCode*>(colour.field), colour.fore, colour.back);
    vx::set(config.Totals, 1);
    // The struct is written as its 337 bytes in memory; with an alignment of 1 it has no padding
    // between the fields.
    write_file(drive / "VORNEX" / "VORNEX.CFG", std::string(reinterpret_cast<const char*>(&config), sizeof config));

    // What the sysop entered for the first conferences on an earlier visit.
    std::string records;
    // Runs over the described conferences without a gap, as a record's place in the file gives its
    // conference: six records of 99 bytes, 594 in all.
    for (std::size_t n = 0; n < std::size(conferences) && conferences[n].name_colour; ++n) {
        vx::ConfigData data{};
        vx::set(data.ConfNum, static_cast<std::int32_t>(n));
        put(data.ConfName, conferences[n].name);
        put(data.Descript, conferences[n].description);
        put(data.NetId, conferences[n].net_id);
        // NumberColor gets the common code here and its own one two statements below, so that
        // order matters. Five bytes take the NUL along. The three counts stay 0 from the
        // initialiser.
        for (char* field : {data.NumberColor, data.DescColor, data.BltColor, data.DirColor, data.DoorColor, data.NetColor})
            std::memcpy(field, "@X07", 5);
        std::memcpy(data.NameColor, conferences[n].name_colour, 5);
        std::memcpy(data.NumberColor, "@X0F", 5);
        records.append(reinterpret_cast<const char*>(&data), sizeof data);
    }
    write_file(drive / "VORNEX" / "VORNEX.DAT", records);
}

constexpr const char* usage = "Usage: make-sample-bbs FOLDER\n";
constexpr const char* summary =
    "Writes a sample BBS into FOLDER, a new or empty folder that becomes its drive C:\n"
    "CNAMES.@@@ and its lists under PCB, the settings and descriptions under VORNEX,\n"
    "and FIRST, a folder for a first run of vornex-setup with the top and bottom files.\n";

// The sample's CNAMES.@@@ and VORNEX.CFG would overwrite a real BBS's: only a
// folder with nothing in it takes one.
bool holds_files(const fs::path& folder) {
    // A path that does not exist passes, as write_file creates it. A plain file is refused, and so
    // is a folder that cannot be listed, because is_empty gives false on an error.
    std::error_code error;
    return fs::exists(folder, error) && !(fs::is_directory(folder, error) && fs::is_empty(folder, error));
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Help is answered only when it stands alone; with a further argument it ends in the usage
    // error below.
    if (args.size() == 1 && args[0] == "--help") {
        std::printf("%s%s", usage, summary);
        // The flush brings out a failed write while the exit status can still tell of it.
        if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
        std::fputs("make-sample-bbs: standard output could not be written\n", stderr);
        return 1;
    }
    // "--" lets a folder whose name starts with a dash through.
    const bool ended = !args.empty() && args[0] == "--";
    if (ended) args.erase(args.begin());
    // "-- -demo" is accepted as the folder "-demo", and "-- --help" as a folder named "--help".
    // "--" alone leaves no argument and is an error.
    if (args.size() != 1 || (!ended && args[0].starts_with('-'))) {
        std::fprintf(stderr, "make-sample-bbs: give one folder and no option\n%s", usage);
        return 2;
    }
    const fs::path drive = args[0];
    if (holds_files(drive)) {
        std::fprintf(stderr, "make-sample-bbs: %s is not an empty folder; give a new one\n", args[0].c_str());
        return 1;
    }
    try {
        write_cnames(drive);
        write_lists(drive);
        // The given folder stands for C:\, so this is the file that write_settings names as
        // C:\PCB\GEN\CNFNTOP.
        write_file(drive / "PCB/GEN/CNFNTOP", "@CLS@Welcome to the conference menu!\r\n");
        write_file(drive / "PCB/GEN/CNFNBOT", "Type J and a number to join a conference.\r\n");
        // The top and bottom files that the form offers in the folder it starts in.
        write_file(drive / "FIRST/HEADER.MSG", "@CLS@Welcome to the conference menu!\r\n");
        write_file(drive / "FIRST/FOOTER.MSG", "Type J and a number to join a conference.\r\n");
        write_settings(drive);
    } catch (const std::exception& error) {
        // Files written before the failure stay, so another run on the same folder is refused
        // until it is emptied.
        std::fprintf(stderr, "make-sample-bbs: %s\n", error.what());
        return 1;
    }
    return 0;
}
