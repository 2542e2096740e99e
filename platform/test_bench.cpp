#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

#include "run_state.h"
#include "session.h"

namespace pc {

namespace {

struct NamedByte {
    std::string_view name;
    int byte;
};

// Keys that are one ordinary byte.
constexpr std::array<NamedByte, 5> byte_keys = {{
    {"Enter", enter_key}, {"Esc", esc_key}, {"Backspace", backspace_key}, {"Tab", tab_key}, {"Space", ' '},
}};

struct NamedKey {
    std::string_view name;
    Key key;
};

constexpr std::array<NamedKey, 19> extended_keys = {{
    {"F1", Key::f1},     {"F2", Key::f2},       {"F3", Key::f3},     {"F4", Key::f4},     {"F5", Key::f5},
    {"F6", Key::f6},     {"F7", Key::f7},       {"F8", Key::f8},     {"F9", Key::f9},     {"Home", Key::home},
    {"Up", Key::up},
    {"PgUp", Key::pgup}, {"Left", Key::left},   {"Right", Key::right}, {"End", Key::end}, {"Down", Key::down},
    {"PgDn", Key::pgdn}, {"Ins", Key::insert},  {"Del", Key::del},
}};

std::string_view name_of(Key key) {
    const auto* named = std::find_if(extended_keys.begin(), extended_keys.end(),
                                     [key](const NamedKey& k) { return k.key == key; });
    return named->name;
}

}  // namespace

void TestBench::press(Key key) {
    const std::string name(name_of(key));
    keys.push_back({0, name});
    keys.push_back({scan_code(key), name});
}

void TestBench::mouse(MouseEvent event) {
    const std::string name = "mouse " + std::to_string(event.col) + "," + std::to_string(event.row);
    keys.push_back({0, name});
    keys.push_back({scan_code(Key::mouse), name, event});
}

void TestBench::press(std::string_view names) {
    while (!names.empty()) {
        const auto start = names.find_first_not_of(' ');
        if (start == std::string_view::npos) break;
        names.remove_prefix(start);
        const std::string_view name = names.substr(0, names.find(' '));
        names.remove_prefix(name.size());
        const auto* ext = std::find_if(extended_keys.begin(), extended_keys.end(),
                                       [name](const NamedKey& k) { return k.name == name; });
        const auto* ord = std::find_if(byte_keys.begin(), byte_keys.end(),
                                       [name](const NamedByte& k) { return k.name == name; });
        if (ext != extended_keys.end())
            press(ext->key);
        else if (ord != byte_keys.end())
            keys.push_back({ord->byte, std::string(name)});
        else if (name.size() == 1)
            type(name);
        else
            throw std::invalid_argument("unknown key name in a test script: " + std::string(name));
    }
}

void TestBench::type(std::string_view text) {
    for (const char ch : text) keys.push_back({static_cast<unsigned char>(ch), std::string(1, ch)});
}

std::string TestBench::position() const {
    const auto read = reads_dropped + reads.size();
    const auto total = read + keys.size();
    std::string text = "key byte " + std::to_string(read) + " of " + std::to_string(total);
    if (!reads.empty()) text += " (" + reads.back().key + ")";
    return text;
}

}  // namespace pc
