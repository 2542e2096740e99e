/*
 * Draws the conference table: the fixed lines, the record rows and the arrow marking the current
 * cell. Rows are painted from `state.data`, so a record must be read there first. A full redraw
 * reads each row through it, which is why callers read the current record again before editing.
 */
#include <algorithm>
#include <array>
#include <string>

#include "conference_table.h"
#include "console.h"
#include "cp437.h"
#include "setup.h"
#include "setup_state.h"

namespace vx::setup {


namespace {

constexpr const char* closing_line = "└─────┴─────────────┴─────────────────────────────┴─────────┴─────┴─────┴─────┘";

struct FixedLine {
    int row;
    const char* utf8;
    int fore, back;
};

// Below the twenty rows of records; row 21 stays free for the range prompts.
constexpr FixedLine fixed_lines[] = {
    {22, "│Conf#│Name         │Description                  │NetId    │Blts │Dirs │Doors│", black, light_grey},
    {23, closing_line, black, light_grey},
    {24, "  F1/F2=Foreground    F3/F4=Background    PgUp/PgDn=Page      ←→↑↓=Move Cursor ", white, blue},
    {25, "  F5=Edit Boxes       F6=Paint Confs      F7=Assign NetIDs    ESC=Quit & Save  ", white, blue},
};

// The frame character left of each table column's cell, where the table cursor stands.
constexpr std::array<int, 8> cursor_columns = {0, 1, 7, 21, 51, 61, 67, 73};

void frame_bar() {
    colorpcb(state.config.DataBoxClr);
    pc::cputs("\xB3");
}

// `width` pads short text so that the next bar stays in its column; it does not cut longer text.
template <std::size_t N>
void text_cell(const char (&field)[N], const ColourCode& colour, int width) {
    const std::string text = shown_text(text_of(field));
    colorpcb(colour);
    pc::cprintf("%-*.*s", width, static_cast<int>(text.size()), text.data());
}

void number_cell(long number, const ColourCode& colour) {
    colorpcb(colour);
    pc::cprintf(" %3ld ", number);
}

int cursor_column(int col) { return col >= 1 && col <= 7 ? cursor_columns[static_cast<std::size_t>(col)] : 1; }

}  // namespace

// Bars and cells fill 79 columns, and the first seven bars must fall on the entries of
// `cursor_columns`: the bar at 7 and 13 cells of name put the next at 21.
void onscreen() {
    frame_bar();
    number_cell(get(state.data.ConfNum), state.data.NumberColor);
    frame_bar();
    text_cell(state.data.ConfName, state.data.NameColor, 13);
    frame_bar();
    text_cell(state.data.Descript, state.data.DescColor, 29);
    frame_bar();
    text_cell(state.data.NetId, state.data.NetColor, 9);
    frame_bar();
    number_cell(get(state.data.TotBlt), state.data.BltColor);
    frame_bar();
    number_cell(get(state.data.TotDir), state.data.DirColor);
    frame_bar();
    number_cell(get(state.data.TotDor), state.data.DoorColor);
    frame_bar();
}

void colline(int row) {
    pc::gotoxy(1, row);
    onscreen();
}

// The first entry greater than `x` is one past the column sought: 20 gives 2, 21 gives 3.
int column_at(int x) {
    if (x < 1 || x > 79) return 0;
    const auto* past = std::upper_bound(cursor_columns.begin() + 1, cursor_columns.end(), x);
    return static_cast<int>(past - cursor_columns.begin()) - 1;
}

// The arrow overwrites a frame bar, so put_chr has to restore the old position before the cursor
// moves.
void go_to(int col, int row) {
    pc::gotoxy(cursor_column(col), row);
    color(red | blinking, light_grey);
    pc::cputs("\x1A");
}

void put_chr(int col, int row) {
    pc::gotoxy(cursor_column(col), row);
    frame_bar();
}

int showconfinfo(int pg) {
    color(light_grey, black);
    pc::clrscr();
    for (const FixedLine& line : fixed_lines) {
        pc::gotoxy(1, line.row);
        color(line.fore, line.back);
        pc::cputs(pc::utf8_to_cp437(line.utf8));
    }
    color(light_grey, black);
    const std::int32_t first = 10 * static_cast<std::int32_t>(pg);
    for (int rw = 1; rw <= 20; ++rw) {
        // With 45 records and `pg` 4, rows 1 to 5 show 40 to 44 and the failed read closes the
        // table on row 6. When the last record fills row 20 no read fails, so `dataeof` stays 0
        // and paging down reaches an empty screen.
        if (!read_record(first + rw - 1)) {
            pc::gotoxy(1, rw);
            colorpcb(state.config.DataBoxClr);
            pc::cputs(pc::utf8_to_cp437(closing_line));
            state.dataeof = 1;
            return rw;
        }
        colline(rw);
    }
    state.dataeof = 0;
    return 21;
}

}  // namespace vx::setup
