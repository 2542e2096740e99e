/*
 * Builds the scan's table as a cell image and puts it on the screen in one go. build_image paints
 * in order, so headings and shadow land on top of the ruled lines that table_line supplies. The
 * image is built on the first call to show_progress_screen and reused after that.
 */
#include <algorithm>
#include <string>

#include "console.h"
#include "cp437.h"
#include "scanner.h"

namespace vx::scan {

namespace {

constexpr pc::Attr box = pc::attr(pc::light_grey, pc::blue);
constexpr pc::Attr heading = pc::attr(pc::white, pc::blue);
constexpr pc::Attr shadow = pc::attr(pc::dark_grey, pc::black);
constexpr pc::Attr blank = pc::attr(pc::white, pc::black);
// Screen columns of the inner bars. The headings start two columns right of a bar (13 gives 15, 42
// gives 44), so both must move together.
constexpr int junctions[] = {13, 42, 54, 66};

// One line of the table from column 1 to 78, with its column junctions.
std::string table_line(const char* left, const char* fill, const char* junction, const char* right) {
    std::string line = left;
    // Columns 2 to 77 give 76 cells; with the two end pieces the line is 78 wide.
    for (int col = 2; col < 78; ++col)
        line += std::ranges::find(junctions, col) != std::end(junctions) ? junction : fill;
    return pc::utf8_to_cp437(line + right);
}

pc::ScreenImage build_image() {
    pc::ScreenImage image;
    image.fill(pc::Cell{' ', blank});
    const std::string bars = table_line("│", " ", "│", "│");
    pc::paint(image, 1, 1, table_line("┌", "─", "─", "┐"), box);
    pc::paint(image, 1, 2, table_line("│", " ", " ", "│"), box);
    pc::paint(image, 3, 2, "VORNEX", pc::attr(pc::light_green, pc::blue));
    pc::paint(image, 10, 2, "reading", pc::attr(pc::light_red, pc::blue));
    pc::paint(image, 1, 3, table_line("├", "─", "┬", "┤"), box);
    pc::paint(image, 1, 4, bars, box);
    pc::paint(image, 3, 4, "Conf#", heading);
    pc::paint(image, 15, 4, "Conference Name", heading);
    pc::paint(image, 44, 4, "Blts", heading);
    pc::paint(image, 56, 4, "Dirs", heading);
    pc::paint(image, 68, 4, "Doors", heading);
    pc::paint(image, 1, 5, bars, box);
    pc::paint(image, 1, 6, table_line("├", "─", "┼", "┤"), box);
    pc::paint(image, 1, 7, bars, box);
    pc::paint(image, 15, 7, "*TOTALS*", heading);
    pc::paint(image, 1, 8, table_line("└", "─", "┴", "┘"), box);
    // This strip runs down to row 9, where it meets the 77 half blocks that cover columns 3 to 79.
    for (int row = 2; row <= 9; ++row) pc::paint(image, 80, row, pc::utf8_to_cp437("█"), shadow);
    pc::paint(image, 3, 9, std::string(77, '\xDC'), shadow);
    return image;
}

}  // namespace

void show_progress_screen() {
    static const pc::ScreenImage image = build_image();
    pc::clrscr();
    pc::puttext(image);
    pc::textattr(pc::attr(pc::white, pc::blue));
}

}  // namespace vx::scan
