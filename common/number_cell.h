#pragma once
// The text of a number cell in a conference row, the same in the menu and in
// the setup program's table.
#include <array>
#include <cstdint>
#include <string_view>

namespace vx {

// Room for the longest 64-bit number and its two blanks.
using NumberCellBuffer = std::array<char, 24>;

// " %3i " while the number has at most three characters (the sign counts);
// past that the blanks go, the left one first: "1234 ", then "12345". So a
// row of numbers up to five characters keeps its 79 columns. A longer number
// is written whole and widens its row.
std::string_view number_cell(std::int64_t value, NumberCellBuffer& buffer);

}  // namespace vx
