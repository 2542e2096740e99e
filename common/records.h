#pragma once
// The two shared data files: VORNEX.CFG holds one ConfigFile, VORNEX.DAT a
// headerless run of ConfigData, conference n at byte 99 * n. Packed byte images,
// little-endian on every host, read and written whole.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

namespace vx {

struct Int16LE {
    std::uint8_t bytes[2];
};
struct Int32LE {
    std::uint8_t bytes[4];
};
static_assert(sizeof(Int16LE) == 2 && sizeof(Int32LE) == 4);

inline std::int16_t get(const Int16LE& v) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(v.bytes[0] | (v.bytes[1] << 8)));
}
inline std::int32_t get(const Int32LE& v) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(v.bytes[0]) | (static_cast<std::uint32_t>(v.bytes[1]) << 8) |
                                     (static_cast<std::uint32_t>(v.bytes[2]) << 16) |
                                     (static_cast<std::uint32_t>(v.bytes[3]) << 24));
}
inline void set(Int16LE& v, std::int16_t value) {
    const auto u = static_cast<std::uint16_t>(value);
    v.bytes[0] = static_cast<std::uint8_t>(u);
    v.bytes[1] = static_cast<std::uint8_t>(u >> 8);
}
inline void set(Int32LE& v, std::int32_t value) {
    const auto u = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) v.bytes[i] = static_cast<std::uint8_t>(u >> (8 * i));
}

// A colour code field: "@X", background digit, foreground digit, NUL.
using ColourCode = char[5];

struct ConfigFile {
    char CnamesAtLoc[40];
    char BBSName[40];
    char CNFNLoc[40];
    char TopFile[40];
    char PageSep[40];
    char BotFile[40];
    ColourCode TitleBoxClr;
    ColourCode DataBoxClr;
    ColourCode TotalBoxClr;
    ColourCode BBSColor;
    ColourCode SysColor;
    ColourCode TitleColor;
    ColourCode TimeColor;
    ColourCode NumberColor;
    ColourCode NameColor;
    ColourCode DescColor;
    ColourCode BltColor;
    ColourCode DirColor;
    ColourCode DoorColor;
    ColourCode NetColor;
    ColourCode TotBlt;
    ColourCode TotDir;
    ColourCode TotDoor;
    ColourCode TotConf;
    ColourCode TotText;
    Int16LE Totals;
};

struct ConfigData {
    Int32LE ConfNum;
    char ConfName[14];
    char Descript[30];
    char NetId[10];
    ColourCode NumberColor;
    ColourCode NameColor;
    ColourCode DescColor;
    ColourCode BltColor;
    ColourCode DirColor;
    ColourCode DoorColor;
    ColourCode NetColor;
    Int16LE TotBlt;
    Int16LE TotDir;
    Int16LE TotDor;
};

static_assert(sizeof(ConfigFile) == 337 && alignof(ConfigFile) == 1);
static_assert(offsetof(ConfigFile, BBSName) == 40 && offsetof(ConfigFile, CNFNLoc) == 80);
static_assert(offsetof(ConfigFile, TopFile) == 120 && offsetof(ConfigFile, PageSep) == 160);
static_assert(offsetof(ConfigFile, BotFile) == 200 && offsetof(ConfigFile, TitleBoxClr) == 240);
static_assert(offsetof(ConfigFile, DataBoxClr) == 245 && offsetof(ConfigFile, BBSColor) == 255);
static_assert(offsetof(ConfigFile, TimeColor) == 270 && offsetof(ConfigFile, NumberColor) == 275);
static_assert(offsetof(ConfigFile, NetColor) == 305 && offsetof(ConfigFile, TotBlt) == 310);
static_assert(offsetof(ConfigFile, TotDir) == 315 && offsetof(ConfigFile, TotDoor) == 320);
static_assert(offsetof(ConfigFile, TotConf) == 325 && offsetof(ConfigFile, TotText) == 330);
static_assert(offsetof(ConfigFile, Totals) == 335);

static_assert(sizeof(ConfigData) == 99 && alignof(ConfigData) == 1);
static_assert(offsetof(ConfigData, ConfName) == 4 && offsetof(ConfigData, Descript) == 18);
static_assert(offsetof(ConfigData, NetId) == 48 && offsetof(ConfigData, NumberColor) == 58);
static_assert(offsetof(ConfigData, NameColor) == 63 && offsetof(ConfigData, DescColor) == 68);
static_assert(offsetof(ConfigData, BltColor) == 73 && offsetof(ConfigData, DirColor) == 78);
static_assert(offsetof(ConfigData, DoorColor) == 83 && offsetof(ConfigData, NetColor) == 88);
static_assert(offsetof(ConfigData, TotBlt) == 93 && offsetof(ConfigData, TotDir) == 95);
static_assert(offsetof(ConfigData, TotDor) == 97);

// The nineteen colour codes of the settings, in record order: what the box
// editor recolours and a first run sets to the neutral code.
inline constexpr ColourCode ConfigFile::*config_colour_fields[] = {
    &ConfigFile::TitleBoxClr, &ConfigFile::DataBoxClr, &ConfigFile::TotalBoxClr, &ConfigFile::BBSColor,
    &ConfigFile::SysColor,    &ConfigFile::TitleColor, &ConfigFile::TimeColor,   &ConfigFile::NumberColor,
    &ConfigFile::NameColor,   &ConfigFile::DescColor,  &ConfigFile::BltColor,    &ConfigFile::DirColor,
    &ConfigFile::DoorColor,   &ConfigFile::NetColor,   &ConfigFile::TotBlt,      &ConfigFile::TotDir,
    &ConfigFile::TotDoor,     &ConfigFile::TotConf,    &ConfigFile::TotText,
};
static_assert(std::size(config_colour_fields) == 19);

// The text of a field: up to its NUL, and never more than n - 1 characters.
template <std::size_t N>
std::string_view text_of(const char (&field)[N]) {
    std::size_t length = 0;
    while (length < N - 1 && field[length] != '\0') ++length;
    return {field, length};
}

// Copies a text into a field up to and including its NUL; what lies behind stays.
template <std::size_t N>
void set_text(char (&field)[N], std::string_view text) {
    const std::size_t length = text.size() < N - 1 ? text.size() : N - 1;
    for (std::size_t i = 0; i < length; ++i) field[i] = text[i];
    field[length] = '\0';
}

}  // namespace vx
