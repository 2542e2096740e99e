/*
 * Turns the front of the terminal's input into one PC key and says in `consumed` how many bytes it
 * used. The first byte decides the path: ESC goes through the sequence tables, then unknown
 * control sequences and mouse reports, then Alt with a key; bytes from 0x80 are read as UTF-8; the
 * rest are mostly their own code. Nothing is kept between calls, so after a `consumed` of 0 the
 * caller passes the same bytes again with more behind them, or with `complete` true when no more
 * come. Input that is not empty then uses up at least one byte.
 */
#include "key_decoder.h"

#include <charconv>

#include "cp437.h"

namespace pc {

// decode_escape takes the first entry that matches, so an entry must not be the start of a later
// one. The size must equal the number of entries: a spare one would have empty bytes, which match
// at the front of every input.
const std::array<TerminalSequence, 51> terminal_sequences = {{
    {"\x1bOP", Key::f1},    {"\x1b[11~", Key::f1},  {"\x1b[[A", Key::f1},
    {"\x1bOQ", Key::f2},    {"\x1b[12~", Key::f2},  {"\x1b[[B", Key::f2},
    {"\x1bOR", Key::f3},    {"\x1b[13~", Key::f3},  {"\x1b[[C", Key::f3},
    {"\x1bOS", Key::f4},    {"\x1b[14~", Key::f4},  {"\x1b[[D", Key::f4},
    {"\x1b[15~", Key::f5},  {"\x1b[[E", Key::f5},   {"\x1b[17~", Key::f6},
    {"\x1b[18~", Key::f7},  {"\x1b[19~", Key::f8},  {"\x1b[20~", Key::f9},
    {"\x1b[21~", Key::f10}, {"\x1b[23~", Key::f11}, {"\x1b[24~", Key::f12},
    {"\x1b[H", Key::home},  {"\x1bOH", Key::home},  {"\x1b[1~", Key::home},  {"\x1b[7~", Key::home},
    {"\x1b[F", Key::end},   {"\x1bOF", Key::end},   {"\x1b[4~", Key::end},   {"\x1b[8~", Key::end},
    {"\x1b[A", Key::up},    {"\x1bOA", Key::up},
    {"\x1b[B", Key::down},  {"\x1bOB", Key::down},
    {"\x1b[C", Key::right}, {"\x1bOC", Key::right},
    {"\x1b[D", Key::left},  {"\x1bOD", Key::left},
    {"\x1b[5~", Key::pgup}, {"\x1b[6~", Key::pgdn},
    {"\x1b[2~", Key::insert}, {"\x1b[3~", Key::del},
    // Keypad in application mode, as the PC keypad without Num Lock.
    {"\x1bOw", Key::home},  {"\x1bOq", Key::end},   {"\x1bOx", Key::up},     {"\x1bOr", Key::down},
    {"\x1bOv", Key::right}, {"\x1bOt", Key::left},  {"\x1bOy", Key::pgup},   {"\x1bOs", Key::pgdn},
    {"\x1bOp", Key::insert}, {"\x1bOn", Key::del},
}};

const std::array<KeypadCharacter, 5> keypad_characters = {{
    {"\x1bOM", enter_key}, {"\x1bOk", '+'}, {"\x1bOm", '-'}, {"\x1bOj", '*'}, {"\x1bOo", '/'},
}};

namespace {

DecodedKey one(std::size_t consumed, std::uint8_t code) { return {consumed, {code, 0}, 1, {}}; }
DecodedKey unnamed(std::size_t consumed) { return {consumed, {}, 0, {}, true}; }
DecodedKey extended(std::size_t consumed, Key key) {
    return {consumed, {0, scan_code(key)}, 2, {}};
}

// The PC scan code of Alt with a letter or digit, as the keyboard sends it:
// Esc and the key's own character, within one burst.
std::uint8_t alt_code(unsigned char c) {
    // Keys side by side in a row have consecutive scan codes, so a key's code is its row's start
    // plus its place: 's' becomes 'S', at 1 in the second row, and gives 30 + 1 = 31.
    static constexpr std::string_view rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    static constexpr std::uint8_t row_starts[] = {16, 30, 44};
    static constexpr std::string_view digits = "1234567890";
    // The digits run from 1 to 9 and then 0, so '1' gives 120 and '0' gives 129.
    if (const auto d = digits.find(static_cast<char>(c)); d != std::string_view::npos)
        return static_cast<std::uint8_t>(120 + d);
    const char upper = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    for (std::size_t r = 0; r < std::size(rows); ++r) {
        if (const auto at = rows[r].find(upper); at != std::string_view::npos)
            return static_cast<std::uint8_t>(row_starts[r] + at);
    }
    return 0;
}

// ESC [ < then three numbers; `bytes` holds the whole report up to its final byte.
DecodedKey decode_mouse(std::string_view bytes, std::size_t length) {
    int numbers[3] = {};
    std::size_t at = 3;
    // The first two numbers must end at a ';' and the third right before the final byte. In ESC [
    // < 0;12;5M, 10 bytes long, the third ends at index 9, so `at` becomes 10, the length. A
    // malformed report still uses up its whole length, so that its digits are not read as typed
    // keys.
    for (int& number : numbers) {
        const auto [end, error] = std::from_chars(bytes.data() + at, bytes.data() + length - 1, number);
        if (error != std::errc{} || (&number != &numbers[2] && *end != ';')) return {length, {}, 0, {}};
        at = static_cast<std::size_t>(end - bytes.data()) + 1;
    }
    if (bytes[length - 1] != 'M' || at != length) return {length, {}, 0, {}};
    constexpr int wheel = 64, motion = 32;
    // A wheel step with Ctrl held arrives as 64 + 16 = 80 and becomes 64 again. The motion bit
    // stays in, so a drag with the left button, 32, is not taken for a press.
    const int button = numbers[0] & ~(4 | 8 | 16);  // Shift, Alt and Ctrl make no difference
    MouseEvent event{MouseEvent::Kind::click, numbers[1], numbers[2]};
    if (button == wheel)
        event.kind = MouseEvent::Kind::wheel_up;
    else if (button == wheel + 1)
        event.kind = MouseEvent::Kind::wheel_down;
    else if (button != 0 || (numbers[0] & motion) != 0)
        return {length, {}, 0, {}};
    DecodedKey key = extended(length, Key::mouse);
    key.mouse = event;
    return key;
}

DecodedKey decode_escape(std::string_view bytes, bool complete) {
    bool longer_possible = false;
    for (const auto& seq : terminal_sequences) {
        if (bytes.starts_with(seq.bytes)) return extended(seq.bytes.size(), seq.key);
        // The input so far is the start of this entry, as ESC [ 1 is of ESC [ 1 5 ~, so more bytes
        // could still complete it.
        if (seq.bytes.starts_with(bytes)) longer_possible = true;
    }
    for (const auto& seq : keypad_characters) {
        if (bytes.starts_with(seq.bytes)) return one(seq.bytes.size(), seq.code);
        if (seq.bytes.starts_with(bytes)) longer_possible = true;
    }
    if (longer_possible && !complete) return {};
    if (bytes.size() >= 2 && (bytes[1] == '[' || bytes[1] == 'O')) {
        // An unknown control sequence is dropped whole, up to its final byte.
        for (std::size_t i = 2; i < bytes.size(); ++i) {
            auto c = static_cast<unsigned char>(bytes[i]);
            // Bytes below 0x40 are parameters and do not end the sequence: in ESC [ 1 ; 5 A the
            // first byte in range is the A at index 5, so six bytes are dropped.
            if (c < 0x40 || c > 0x7E) continue;
            if (bytes.substr(0, 3) == "\x1b[<") return decode_mouse(bytes, i + 1);
            return unnamed(i + 1);
        }
        // With no final byte yet, dropping what is here would let the rest of the sequence come
        // through as typed characters.
        if (!complete) return {};
        return {bytes.size(), {}, 0, {}};
    }
    if (bytes.size() >= 2) {
        const auto next = static_cast<unsigned char>(bytes[1]);
        // Alt with a key that has no PC code of its own is dropped, as a PC gives nothing.
        if (next >= 0x20 && next < 0x7f) {
            const std::uint8_t code = alt_code(next);
            return code != 0 ? DecodedKey{2, {0, code}, 2, {}} : unnamed(2);
        }
    }
    // A lone ESC, or one before a control byte, another ESC or a byte from 0x7f up, is the Esc key
    // by itself; what follows is left for the next call.
    return one(1, esc_key);
}

DecodedKey decode_utf8(std::string_view bytes, bool complete) {
    auto lead = static_cast<unsigned char>(bytes[0]);
    // The lead byte gives the character's length: 0xC3 means two bytes. A continuation byte, 0x80
    // to 0xBF, in first place gets length 1 and is dropped below.
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (bytes.size() < length) return complete ? DecodedKey{bytes.size(), {}, 0, {}} : DecodedKey{};
    std::string cp = utf8_to_cp437(bytes.substr(0, length));
    if (length == 1) return {length, {}, 0, {}};  // a stray byte of a character
    // A typed '?' is ASCII and does not come this way, so a '?' here can be taken as the mark of a
    // missing letter.
    if (cp.size() != 1 || cp[0] == '?') return unnamed(length);  // a letter the code page lacks
    return one(length, static_cast<std::uint8_t>(cp[0]));
}

}  // namespace

DecodedKey decode_key(std::string_view bytes, bool complete) {
    if (bytes.empty()) return {};
    auto first = static_cast<unsigned char>(bytes[0]);
    switch (first) {
    case 0x1b: return decode_escape(bytes, complete);
    case 0x7f:
    case 0x08: return one(1, backspace_key);
    case 0x0a:
    case 0x0d: return one(1, enter_key);
    case 0x00: return {1, {}, 0, {}};  // would be taken for the prefix of an extended key
    default: break;
    }
    if (first >= 0x80) return decode_utf8(bytes, complete);
    // Control bytes not handled above pass unchanged too: Ctrl-A is code 1 and Tab is 9.
    return one(1, first);
}

}  // namespace pc
