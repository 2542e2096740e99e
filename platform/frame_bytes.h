#pragma once
// The bytes that bring a terminal from the screen it shows to the next one:
// only the cells that changed, a colour control only where the colour does,
// the shortest cursor move between runs. Knows the terminal only through the
// control strings it is given, so it runs without one.
#include <array>
#include <string>
#include <vector>

#include "screen.h"

namespace pc::terminal {

// How one attribute looks on the terminal: colour controls and the
// attributes that only a reset turns off again.
struct Look {
    std::string fore, back;  // empty on a terminal without colours
    bool bold = false, blink = false, reverse = false;
};

// The terminal's controls, without delays, as its description gives them.
struct Controls {
    std::string reset, bold, blink, reverse;  // sgr0, and what it turns off
    std::array<Look, 256> looks{};
    std::vector<std::string> moves;          // cursor to (row, col), row * screen_cols + col
    std::array<std::string, screen_cols> to_column{};  // cursor to a column of its row, where it can
    std::array<std::string, screen_cols> right{};      // cursor right by n cells, where it can
    std::string row_home, line_down;       // cursor to the start of its row, one row down
    int rows = screen_rows, cols = screen_cols;  // the terminal's size
    bool corner_scrolls = false;  // writing the bottom-right cell scrolls the screen
};

// What the terminal holds since the last bytes sent: the attribute in force
// and the cursor, each -1 when not known (at the start, after a child or a reset).
struct Pen {
    int attr = -1;
    int row = -1, col = -1;
    void forget() { *this = {}; }
};

// Appends the controls that change the terminal's attribute to `attr`.
void add_attribute(const Controls& controls, Pen& pen, std::uint8_t attr, std::string& out);
// Appends the shortest cursor move to a cell of the PC screen.
void add_move(const Controls& controls, Pen& pen, int row, int col, std::string& out);
// Appends the cells of `model` that differ from `shown`, every cell when
// `whole`, and makes `shown` the model.
void add_changed_cells(const Controls& controls, Pen& pen, const ScreenImage& model, ScreenImage& shown, bool whole,
                       std::string& out);

}  // namespace pc::terminal
