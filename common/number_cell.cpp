#include "number_cell.h"

#include <charconv>
#include <cstring>

namespace vx {

std::string_view number_cell(std::int64_t value, NumberCellBuffer& buffer) {
    char digits[20];
    const auto length = static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
    // Blanks before and after the number: " %3i " until the cell is full.
    const std::size_t before = length < 4 ? 4 - length : 0;
    const std::size_t after = length < 5 ? 1 : 0;
    std::memset(buffer.data(), ' ', before);
    std::memcpy(buffer.data() + before, digits, length);
    std::memset(buffer.data() + before + length, ' ', after);
    return {buffer.data(), before + length + after};
}

}  // namespace vx
