// `?` on the conference table: every key of the table, over its rows, until any key.
#include <iterator>
#include <string>
#include <string_view>

#include "conference_table.h"
#include "console.h"
#include "cp437.h"
#include "keyboard.h"
#include "screen.h"

namespace vx::setup {

namespace {

struct KeyLine {
    const char* keys;
    const char* does;
};

constexpr KeyLine key_lines[] = {
    {"←→↑↓", "move the marked cell; ↑↓ save the record left first"},
    {"F1/F2, F3/F4", "step the marked cell's foreground or background colour"},
    {"PgUp/PgDn", "the screen before or after; the wheel too"},
    {"Home/End", "the first or the last conference"},
    {"Enter", "edit the description (column 3) or the NetId (column 4)"},
    {"F5", "colours of the menu's boxes"},
    {"F6", "paint the marked column over a range of conferences"},
    {"F7", "one NetId for a range of conferences"},
    {"F8", "the whole menu as callers will see it; Esc or q: back"},
    {"F9", "find a conference by its number, or by text in its name,"},
    {"", "description or NetId"},
    {"a click", "mark a cell"},
    {"?", "this list"},
    {"Esc", "save the current record and leave"},
};

constexpr int width = 79;  // as the table's lines; column 80 stays empty
constexpr int keys_width = 16;
constexpr int last_row = 20;
static_assert(std::size(key_lines) <= last_row - 2, "the list fits inside its frame");
constexpr pc::Attr frame = pc::attr(pc::light_grey, pc::blue);
constexpr pc::Attr key = pc::attr(pc::yellow, pc::blue);
constexpr pc::Attr text = pc::attr(pc::white, pc::blue);

// `utf8` in code page 437, cut or padded with blanks to `n` cells.
std::string cells(std::string_view utf8, int n) {
    std::string shown = pc::utf8_to_cp437(std::string(utf8));
    shown.resize(static_cast<std::size_t>(n), ' ');
    return shown;
}

void put(int col, int row, pc::Attr attr, const std::string& cp437) {
    pc::gotoxy(col, row);
    pc::textattr(attr);
    pc::cputs(cp437);
}

// Column 80 too, whatever a wide row of the table left there.
void end_row() {
    pc::textattr(pc::attr(pc::light_grey, pc::black));
    pc::clreol();
}

// A frame line: its corners, a title in it, the rest bars.
void rule(int row, const char* left, const char* title, const char* right) {
    std::string line = pc::utf8_to_cp437(left) + pc::utf8_to_cp437("─") + pc::utf8_to_cp437(title);
    line.resize(width - 1, pc::utf8_to_cp437("─")[0]);
    put(1, row, frame, line + pc::utf8_to_cp437(right));
    end_row();
}

void draw_list() {
    rule(1, "┌", " Keys of the conference table ", "┐");
    const std::string bar = pc::utf8_to_cp437("│");
    int row = 2;
    for (const KeyLine& line : key_lines) {
        put(1, row, frame, bar + "  ");
        put(4, row, key, cells(line.keys, keys_width));
        put(4 + keys_width, row, text, cells(line.does, width - 4 - keys_width));
        put(width, row++, frame, bar);
        end_row();
    }
    for (; row < last_row; ++row) {
        put(1, row, frame, bar + cells("", width - 2) + bar);
        end_row();
    }
    rule(last_row, "└", " any key: back to the table ", "┘");
}

}  // namespace

void show_table_keys() {
    const pc::Screen kept = pc::pc_screen();
    draw_list();
    // The key that takes the list away does nothing else.
    if (pc::read_key() == 0 && pc::extended_key(pc::read_key()) == pc::Key::mouse) pc::mouse_event();
    pc::puttext(kept.cells);
    pc::textattr(kept.attr);
    pc::gotoxy(kept.col, kept.row);
    pc::setcursortype(kept.cursor);
}

}  // namespace vx::setup
