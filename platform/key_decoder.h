#pragma once
// Terminal input bytes to PC key codes: an ordinary key is its byte, an
// extended key is 0 followed by its PC scan code.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "keys.h"

namespace pc {

struct TerminalSequence {
    std::string_view bytes;
    Key key;
};

// xterm, VT220, rxvt, Linux console and tmux.
extern const std::array<TerminalSequence, 51> terminal_sequences;

// Keypad keys in application mode that are ordinary characters on a PC.
struct KeypadCharacter {
    std::string_view bytes;
    std::uint8_t code;
};
extern const std::array<KeypadCharacter, 5> keypad_characters;

struct DecodedKey {
    std::size_t consumed = 0;      // 0: the bytes may be the start of a longer sequence
    std::array<std::uint8_t, 2> codes{};
    std::size_t count = 0;         // PC bytes produced: 0 (ignored input), 1 or 2
    std::optional<MouseEvent> mouse;  // with 0 and Key::mouse
    // With count 0: a whole key the PC has no code for (Ctrl-Up, Alt-;), not
    // a mouse report or a sequence cut short; a pager still takes it for a key.
    bool unnamed = false;
};

// A mouse report in xterm's SGR form, ESC [ < button ; column ; row M: a
// press of the left button or a wheel step. Releases, drags and the other
// buttons are dropped whole.
// Decodes the first key at the front of `bytes`. With `complete` false, a
// prefix of a known sequence asks for more input (consumed == 0); with it
// true, a lone ESC is the Esc key. ESC and a printable byte together are
// Alt with that key: 0 and its PC scan code for a letter or digit, nothing else.
DecodedKey decode_key(std::string_view bytes, bool complete);

}  // namespace pc
