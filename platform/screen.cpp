/*
 * Changes the text screen as plain data: a 1-based column and row become an index into one flat
 * array of cells, stored row by row. Text goes through write_chars, which wraps or scrolls right
 * after each character, so a cursor that starts on the screen stays on it. Fixed images are
 * painted apart from the screen and then replace its cells whole, leaving cursor and attribute
 * alone. Nothing here takes a lock.
 */
#include "screen.h"

#include <algorithm>

#include "cp437.h"

namespace pc {

namespace {

std::size_t index_of(int col, int row) {
    // Not range checked: column 80 of row 25 gives 24 * 80 + 79 = 1999, the last cell, but column
    // 81 would silently be the next row's first.
    return static_cast<std::size_t>((row - 1) * screen_cols + (col - 1));
}

void scroll_up(Screen& s) {
    std::copy(s.cells.begin() + screen_cols, s.cells.end(), s.cells.begin());
    // The new row is light grey on black whatever s.attr holds, so a coloured attribute does not
    // spread by scrolling.
    std::fill(s.cells.end() - screen_cols, s.cells.end(), Cell{' ', attr(light_grey, black)});
}

void new_line(Screen& s) {
    s.col = 1;
    if (s.row == screen_rows)
        scroll_up(s);
    else
        ++s.row;
}

void write_chars(Screen& s, std::string_view text, bool keep_attr) {
    for (char c : text) {
        switch (c) {
        case '\r': s.col = 1; continue;
        case '\n': new_line(s); continue;
        case '\a': continue;
        case '\b':
            if (s.col > 1) --s.col;
            continue;
        default: break;
        }
        Cell& cell = cell_at(s, s.col, s.row);
        cell.ch = static_cast<std::uint8_t>(c);
        if (!keep_attr) cell.attr = s.attr;
        // Wraps at once, not at the next character: 80 characters and then LF leave an empty row,
        // and a character in the last cell scrolls the screen.
        if (++s.col > screen_cols) new_line(s);
    }
}

}  // namespace

Cell& cell_at(Screen& s, int col, int row) { return s.cells[index_of(col, row)]; }
const Cell& cell_at(const Screen& s, int col, int row) { return s.cells[index_of(col, row)]; }

void clear_screen(Screen& s) {
    s.cells.fill(Cell{' ', s.attr});
    s.col = 1;
    s.row = 1;
}

void clear_to_eol(Screen& s) {
    auto from = s.cells.begin() + static_cast<std::ptrdiff_t>(index_of(s.col, s.row));
    std::fill(from, s.cells.begin() + static_cast<std::ptrdiff_t>(index_of(1, s.row)) + screen_cols,
              Cell{' ', s.attr});
}

void move_cursor(Screen& s, int col, int row) {
    if (col < 1 || col > screen_cols || row < 1 || row > screen_rows) return;
    s.col = col;
    s.row = row;
}

void write_text(Screen& s, std::string_view cp437) { write_chars(s, cp437, false); }
void write_teletype(Screen& s, std::string_view cp437) { write_chars(s, cp437, true); }

void put_image(Screen& s, const ScreenImage& image) { s.cells = image; }

void paint(ScreenImage& image, int col, int row, std::string_view cp437, Attr attr) {
    auto index = index_of(col, row);
    for (char c : cp437) {
        // Only the image's end stops a run; one passing column 80 goes on in the next row.
        if (index >= image.size()) break;
        image[index++] = Cell{static_cast<std::uint8_t>(c), attr};
    }
}

ScreenImage image_of(std::span<const TextRun> runs, Cell blank) {
    ScreenImage image;
    image.fill(blank);
    for (const TextRun& run : runs) paint(image, run.col, run.row, utf8_to_cp437(run.utf8), run.attr);
    return image;
}

std::string_view row_text(const Screen& s, int row, std::array<char, screen_cols>& buffer) {
    for (int col = 1; col <= screen_cols; ++col)
        buffer[static_cast<std::size_t>(col - 1)] = static_cast<char>(cell_at(s, col, row).ch);
    return {buffer.data(), buffer.size()};
}

namespace {
// The length 2 is needed: without it the set would end at its NUL, and cells holding 0 would count
// as text.
bool blank(std::string_view row) { return row.find_first_not_of(std::string_view(" \0", 2)) == std::string_view::npos; }
}  // namespace

std::string screen_as_text(const Screen& s) {
    std::string text;
    bool gap = false;
    for (int row = 1; row <= screen_rows; ++row) {
        std::array<char, screen_cols> buffer;
        std::string_view line = row_text(s, row, buffer);
        if (blank(line)) {
            // Blank rows are only remembered, and written when text follows, so leading and
            // trailing ones vanish: blank, A, blank, blank, B gives "A\n\nB\n".
            gap = !text.empty();
            continue;
        }
        if (gap) text += '\n';
        gap = false;
        line = line.substr(0, line.find_last_not_of(std::string_view(" \0", 2)) + 1);
        text += cp437_to_utf8(line, true) + '\n';
    }
    return text;
}

}  // namespace pc
