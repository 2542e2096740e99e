#pragma once
// The keys by name, as the PC reports them, and the mouse beside them.
#include <cstdint>

namespace pc {

// The keys that come as a 0 byte and then their PC scan code, named by it.
enum class Key : std::uint8_t {
    f1 = 59, f2 = 60, f3 = 61, f4 = 62, f5 = 63, f6 = 64, f7 = 65, f8 = 66, f9 = 67,
    f10 = 68, f11 = 133, f12 = 134,
    home = 71, up = 72, pgup = 73, left = 75, right = 77, end = 79, down = 80, pgdn = 81,
    insert = 82, del = 83,
    // Not a PC key: a mouse event came, which mouse_event() tells.
    mouse = 240,
};
constexpr std::uint8_t scan_code(Key key) { return static_cast<std::uint8_t>(key); }
// The byte that followed a 0, as the key it names.
constexpr Key extended_key(int code) { return static_cast<Key>(code); }

// The keys that come as one byte of their own.
inline constexpr int backspace_key = 8;
inline constexpr int tab_key = 9;
inline constexpr int enter_key = 13;
inline constexpr int esc_key = 27;

// What the mouse did, at a cell of the PC screen (column, row from 1).
struct MouseEvent {
    enum class Kind : std::uint8_t { click, wheel_up, wheel_down };
    Kind kind = Kind::click;
    int col = 0, row = 0;
    bool operator==(const MouseEvent&) const = default;
};

}  // namespace pc
