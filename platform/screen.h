#pragma once
// The PC text screen as data: 80 x 25 cells of a character and an attribute,
// the current attribute, the cursor and its shape. Nothing here knows a terminal.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "attr.h"

namespace pc {

inline constexpr int screen_cols = 80;
inline constexpr int screen_rows = 25;

struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t attr = pc::attr(light_grey, black);
    bool operator==(const Cell&) const = default;
};
static_assert(sizeof(Cell) == 2);

// A whole screen of character/attribute pairs, row by row, as a PC copies it.
using ScreenImage = std::array<Cell, screen_cols * screen_rows>;
static_assert(sizeof(ScreenImage) == 4000);

enum class CursorShape : std::uint8_t { hidden, normal, solid };

struct Screen {
    ScreenImage cells{};
    std::uint8_t attr = pc::attr(light_grey, black);  // attribute of the next text written
    int col = 1;               // cursor column, 1-80
    int row = 1;               // cursor row, 1-25
    CursorShape cursor = CursorShape::normal;
};

Cell& cell_at(Screen& s, int col, int row);
const Cell& cell_at(const Screen& s, int col, int row);

// Every cell blank in the current attribute, cursor home.
void clear_screen(Screen& s);
// Blanks from the cursor to the end of its row in the current attribute.
void clear_to_eol(Screen& s);
// Moves the cursor; positions off the screen are ignored, as on a PC.
void move_cursor(Screen& s, int col, int row);
// Writes text at the cursor in the current attribute, wrapping after
// column 80 and scrolling at the bottom. CR and LF move the cursor; BEL is not drawn.
void write_text(Screen& s, std::string_view cp437);
// Writes as DOS standard output does: cells keep their attribute, LF starts a new line.
void write_teletype(Screen& s, std::string_view cp437);
void put_image(Screen& s, const ScreenImage& image);

// Paints a run of characters into an image, for building the programs' fixed screens.
void paint(ScreenImage& image, int col, int row, std::string_view cp437, Attr attr);

// A run of text in one colour at its place, its glyphs as they look: the
// programs' fixed screens are tables of them.
struct TextRun {
    int col, row;
    const char* utf8;  // shown in code page 437
    Attr attr;
};
// A whole screen image: the runs painted on blank cells.
ScreenImage image_of(std::span<const TextRun> runs, Cell blank = {});

// The row of the screen as the characters it shows, for tests and diagnostics.
std::string_view row_text(const Screen& s, int row, std::array<char, screen_cols>& buffer);

// The screen as lines of UTF-8 text, as a shell would hold it had the program
// printed it: no blanks at the ends of rows, a run of blank rows one empty line.
std::string screen_as_text(const Screen& s);

}  // namespace pc
