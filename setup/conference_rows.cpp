#include <algorithm>
#include <array>
#include <string>

#include "conference_table.h"
#include "console.h"
#include "cp437.h"
#include "number_cell.h"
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

int cursor_column(int col) { return col >= 1 && col <= 7 ? cursor_columns[static_cast<std::size_t>(col)] : 1; }

// One piece of a table row: its colour field and its text.
struct RowPiece {
    const ColourCode* colour;
    std::string text;
};
using RowPieces = std::array<RowPiece, 15>;

template <std::size_t N>
RowPiece text_cell(const char (&field)[N], const ColourCode& colour, std::size_t width) {
    std::string text = shown_text(text_of(field));
    text.resize(std::max(width, text.size()), ' ');
    return {&colour, std::move(text)};
}

RowPiece number_cell(std::int64_t number, const ColourCode& colour) {
    NumberCellBuffer buffer;
    return {&colour, std::string(vx::number_cell(number, buffer))};
}

// `data` as the pieces of its row, bar, cell, bar and so on to the last bar.
RowPieces row_pieces() {
    const ConfigData& d = state.data;
    const RowPiece bar{&state.config.DataBoxClr, "\xB3"};
    return {bar, number_cell(get(d.ConfNum), d.NumberColor), bar,
            text_cell(d.ConfName, d.NameColor, 13), bar,
            text_cell(d.Descript, d.DescColor, 29), bar,
            text_cell(d.NetId, d.NetColor, 9), bar,
            number_cell(get(d.TotBlt), d.BltColor), bar,
            number_cell(get(d.TotDir), d.DirColor), bar,
            number_cell(get(d.TotDor), d.DoorColor), bar};
}

// The screen goes to the next line once column 80 is written, so a row that a
// number of six characters or more widens is cut at column 79, not wrapped.
constexpr int last_row_column = 79;

}  // namespace

void onscreen() {
    int room = last_row_column - pc::wherex() + 1;
    for (const RowPiece& piece : row_pieces()) {
        if (room <= 0) break;
        const std::string_view shown = std::string_view(piece.text).substr(0, static_cast<std::size_t>(room));
        colorpcb(*piece.colour);
        pc::cputs(shown);
        room -= static_cast<int>(shown.size());
    }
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
    // What the row holds under the arrow: its frame, unless a number of six
    // characters or more has moved the frame on.
    const int x = cursor_column(col);
    int from = 1;
    for (const RowPiece& piece : row_pieces()) {
        const int width = static_cast<int>(piece.text.size());
        if (x < from + width) {
            pc::gotoxy(x, row);
            colorpcb(*piece.colour);
            pc::cputs(std::string_view(piece.text).substr(static_cast<std::size_t>(x - from), 1));
            return;
        }
        from += width;
    }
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
