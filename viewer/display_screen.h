#pragma once
// A display file as the caller's 80-column colour screen shows it: rows of
// code page 437 cells with their PC attributes, and the clears and pauses
// between them. The renderers work from this alone.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "clock.h"
#include "dos_file.h"
#include "screen.h"

namespace vx::view {

inline constexpr int screen_columns = 80;
inline constexpr pc::Attr neutral_attribute = pc::attr(pc::light_grey, pc::black);
inline constexpr pc::Attr note_attribute = pc::attr(pc::dark_grey, pc::black);  // the viewer's own notes

// A code page 437 byte and its attribute, blank in the neutral colour by default.
using pc::Cell;
static_assert(Cell{}.attr == neutral_attribute);

enum class Mark : std::uint8_t {
    row,           // cells of one screen row
    clear_screen,  // "@CLS@"
    more,          // "@MORE@": the caller is asked to go on
};

// Items are small and their cells lie in one array, so that a file of short
// lines costs a few bytes a line, and a run of empty lines costs one item.
struct Item {
    Mark mark = Mark::row;
    bool line_end = true;      // false for the part of a row that a clear or pause cuts, or the last
    std::uint8_t width = 0;    // cells of a row, at most 80
    std::uint32_t first = 0;   // where they start in Document::cells
    std::uint32_t repeat = 1;  // an empty row that ends its line stands for this many
};

struct Document {
    std::vector<Cell> cells;
    std::vector<Item> items;
    std::vector<std::string> notes;  // each dim note in full, for standard error

    std::span<const Cell> cells_of(const Item& item) const { return {cells.data() + item.first, item.width}; }
};

// Who reads the dim notes: the sysop at the terminal is told why a name
// finds no file, host folders included; a page for the public web site names
// the DOS name alone, since the host's layout is nobody else's business.
enum class Readers { sysop, public_page };

// The menu of 65,535 conferences is under 10 MB; a file far larger is no
// display file, and reading it whole would only exhaust the memory. One run
// takes no more than this in all either, however many files its "%" lines
// name, so that files naming each other many times over cannot do it instead.
inline constexpr std::size_t largest_display_file = std::size_t{64} << 20;

enum class FileRead { whole, unreadable, too_large };

// Reads all of `file` into `bytes`, up to `largest_display_file` bytes.
FileRead read_display_bytes(pc::DosFile& file, std::string& bytes);

// Thrown by the interpreters when a file named by a "%" line opened but could
// not be read.
struct ReadFailure {
    std::string host_path;
    std::string why;
};

// What the BBS puts in place of "@SYSDATE@" (MM/DD/YY) and "@SYSTIME@" (HH:MM).
std::string shown_date(const pc::DateTime& now);
std::string shown_time(const pc::DateTime& now);

// Interprets display-code text: "@X" and two hexadecimal digits (either case)
// set the colour, "@CLS@", "@MORE@", "@SYSDATE@" and "@SYSTIME@" are upper
// case; anything else that starts with "@" is text. A line that starts with
// "%" is replaced by the display file it names, found by its DOS name; a name
// that resolves to no readable file, or to a file already being shown, leaves
// a dim note instead, which says why; so does the first file past the run's
// `largest_display_file` or past its 4096th "%" line, and the "%" lines after
// it are left out. LF ends a
// line and CR is dropped, as in DOS text mode; Ctrl-Z ends the text, tab
// steps to the next multiple of 8, other control bytes show as their glyphs.
// Rows wrap at 80 columns.
Document interpret(std::string_view text, const pc::DateTime& now, Readers readers = Readers::sysop);

// The same for a file on this host; `host_path` counts as being shown, so a
// "%" line naming it is not followed.
Document interpret_file(std::string_view text, const std::string& host_path, const pc::DateTime& now,
                        Readers readers = Readers::sysop);

}  // namespace vx::view
