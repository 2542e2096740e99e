#include <cstring>
#include <string>

#include "colour.h"
#include "colour_code.h"
#include "console.h"
#include "keyboard.h"
#include "setup.h"

namespace vx::setup {

namespace {

// The show pass paints the width of the settings form's fields.
constexpr int shown_cells = 39;

struct Field {
    char* info;
    int length;       // buffer size: the band is length - 1 cells
    int upper;
    int xx, yy;       // the field's first cell
    int x;            // cursor column
    bool ins = false;
    std::string text;

    int offset() const { return x - xx; }
    int room() const { return length - 1; }
};

// Every printable ASCII character except the apostrophe and the grave accent.
bool accepted(int k) { return k >= ' ' && k <= '~' && k != '\'' && k != '`'; }

void store(const Field& f) {
    std::memcpy(f.info, f.text.data(), f.text.size());
    f.info[f.text.size()] = '\0';
}

// A damaged file's control bytes paint blank: a line feed would leave the row.
void paint(const Field& f, int cells) {
    std::string band = shown_text(f.text);
    if (static_cast<int>(band.size()) < cells) band.resize(static_cast<std::size_t>(cells), ' ');
    pc::gotoxy(f.xx, f.yy);
    pc::cputs(band);
}

void on_extended(Field& f, pc::Key ext) {
    const int len = static_cast<int>(f.text.size());
    switch (ext) {
    case pc::Key::home: f.x = f.xx; break;
    case pc::Key::left: if (f.offset() > 0) --f.x; break;
    case pc::Key::right: if (f.offset() < f.length - 2) ++f.x; break;
    case pc::Key::end: f.x = f.xx + len; break;
    case pc::Key::insert:
        f.ins = !f.ins;
        pc::setcursortype(f.ins ? pc::CursorShape::solid : pc::CursorShape::normal);
        break;
    case pc::Key::del: if (f.offset() < len) f.text.erase(static_cast<std::size_t>(f.offset()), 1); break;
    default: break;
    }
}

// A typed character lands at the cursor; past the end of the text the gap
// becomes spaces, in insert mode as in overwrite mode.
void on_character(Field& f, int k) {
    const int p = f.offset();
    const int len = static_cast<int>(f.text.size());
    const char ch = static_cast<char>(k);
    if (p >= f.room()) return;
    if (p >= len) {
        f.text.resize(static_cast<std::size_t>(p), ' ');
        f.text.push_back(ch);
    } else if (f.ins) {
        f.text.insert(static_cast<std::size_t>(p), 1, ch);
        if (static_cast<int>(f.text.size()) > f.room()) f.text.resize(static_cast<std::size_t>(f.room()));
    } else {
        f.text[static_cast<std::size_t>(p)] = ch;
    }
    if (p < f.length - 2) ++f.x;
}

void on_backspace(Field& f) {
    const int p = f.offset();
    if (p == 0) return;
    if (p <= static_cast<int>(f.text.size())) f.text.erase(static_cast<std::size_t>(p - 1), 1);
    --f.x;
}

void on_key(Field& f, int k) {
    if (f.upper && k >= 'a' && k <= 'z') k -= 'a' - 'A';
    if (accepted(k))
        on_character(f, k);
    else if (k == pc::backspace_key)
        on_backspace(f);
}

void repaint(const Field& f) {
    pc::setcursortype(pc::CursorShape::hidden);
    color(yellow, blue);
    paint(f, f.room());
    pc::gotoxy(f.x, f.yy);
    pc::setcursortype(f.ins ? pc::CursorShape::solid : pc::CursorShape::normal);
}

}  // namespace

namespace {

Field field_here(char* info, int length, int upper) {
    return {info, length, upper, pc::wherex(), pc::wherey(), pc::wherex(), false,
            std::string(info, strnlen(info, static_cast<std::size_t>(length - 1)))};
}

// Edits until Enter, or until Esc when `esc_leaves`; whether Enter ended it.
bool edit(Field& f, bool esc_leaves) {
    color(yellow, blue);
    paint(f, f.room());
    pc::gotoxy(f.xx, f.yy);
    int k = 0;
    do {
        k = pc::read_key();
        if (esc_leaves && k == pc::esc_key) return false;
        if (k == 0)
            on_extended(f, pc::extended_key(pc::read_key()));
        else
            on_key(f, k);
        store(f);
        repaint(f);
    } while (k != pc::enter_key);
    color(light_red, black);
    paint(f, f.room());
    return true;
}

}  // namespace

void input(char* info, int length, int upper, int show) {
    Field f = field_here(info, length, upper);
    pc::setcursortype(pc::CursorShape::normal);
    if (show) {
        color(light_red, black);
        paint(f, shown_cells);
        pc::gotoxy(f.xx, f.yy);
        return;
    }
    edit(f, false);
}

bool input_or_esc(char* info, int length) {
    const std::string before(info, strnlen(info, static_cast<std::size_t>(length - 1)));
    Field f = field_here(info, length, 0);
    pc::setcursortype(pc::CursorShape::normal);
    if (edit(f, true)) return true;
    std::memcpy(info, before.c_str(), before.size() + 1);
    return false;
}

}  // namespace vx::setup
