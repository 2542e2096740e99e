/*
 * Draws the preview of the menu's title, heading and totals boxes that the box colour editor works
 * on. showboxes walks one table of pieces, each with a position, a text and a pointer to the
 * colour setting it is drawn in, so a colour changed in state.config shows at the next call. It
 * does not clear the screen, and it paints over the editor's arrow, which has to be drawn again
 * afterwards.
 */
#include <string>

#include "clock.h"
#include "colour.h"
#include "console.h"
#include "setup.h"
#include "setup_state.h"
#include "title_text.h"

namespace vx::setup {

namespace {

using Field = ColourCode ConfigFile::*;

// A run of text in a single colour. Pieces on a row adjoin, so a text must keep its width: "Conf#"
// fills columns 2 to 6 between the bars at 1 and 7. The editor puts its arrows on these bars, so a
// bar that moves here must move in its element table too.
struct Piece {
    int row, col;
    Field field;
    const char* utf8;
    // Pieces that name no fill are plain text; the others have the date, time or BBS name put in
    // by fill_text.
    Fill fill = Fill::text;
};

// Every line and bar of a box shares one setting, so a single box colour key recolours the whole
// outline.
constexpr Field title_box = &ConfigFile::TitleBoxClr;
constexpr Field data_box = &ConfigFile::DataBoxClr;
constexpr Field total_box = &ConfigFile::TotalBoxClr;
// Also colours the blank cells of rows 15, 17 and 19, so a new background fills the whole left
// half of the totals box.
constexpr Field labels = &ConfigFile::TotText;
// Thirteen characters, which exactly fill columns 47 to 59 between the bars at 46 and 60.
constexpr char zero_total[] = "           0 ";  // " %11i " with 0: the preview has no conferences to sum

// The menu's title, heading and totals boxes as the generator lays them out on
// the caller's screen, top to bottom and left to right within a row.
constexpr Piece pieces[] = {
    {1, 28, title_box, "┌───────────────────────┐"},
    {2, 1, title_box, "┌──────────────────────────┤"},
    {2, 29, &ConfigFile::TitleColor, "    D E T A I L E D    "},
    {2, 52, title_box, "├──────────────────────────┐"},
    {3, 1, title_box, "│"},
    {3, 2, &ConfigFile::TimeColor, "   Updated: %02d/%02d/%02d      ", Fill::date},
    {3, 28, title_box, "│"},
    {3, 29, &ConfigFile::TitleColor, "  C O N F E R E N C E  "},
    {3, 52, title_box, "│"},
    {3, 53, &ConfigFile::SysColor, "   Date: @SYSDATE@        "},
    {3, 79, title_box, "│"},
    {4, 1, title_box, "│"},
    {4, 2, &ConfigFile::TimeColor, "        at: %02d:%02d:%02d      ", Fill::time},
    {4, 28, title_box, "│"},
    {4, 29, &ConfigFile::TitleColor, "        M E N U        "},
    {4, 52, title_box, "│"},
    {4, 53, &ConfigFile::SysColor, "   Time: @SYSTIME@        "},
    {4, 79, title_box, "│"},
    {5, 1, title_box, "├──────────────────────────┴───────────────────────┴──────────────────────────┤"},
    {6, 1, title_box, "│"},
    {6, 2, &ConfigFile::BBSColor, "", Fill::bbs_name},
    {6, 79, title_box, "│"},
    {7, 1, title_box, "└─────────────────────────────────────────────────────────────────────────────┘"},
    {8, 1, data_box, "┌─────┬─────────────┬─────────────────────────────┬─────────┬─────┬─────┬─────┐"},
    {9, 1, data_box, "│"},
    {9, 2, &ConfigFile::NumberColor, "Conf#"},
    {9, 7, data_box, "│"},
    {9, 8, &ConfigFile::NameColor, "Name         "},
    {9, 21, data_box, "│"},
    {9, 22, &ConfigFile::DescColor, "Description                  "},
    {9, 51, data_box, "│"},
    {9, 52, &ConfigFile::NetColor, "NetId    "},
    {9, 61, data_box, "│"},
    {9, 62, &ConfigFile::BltColor, "Blts "},
    {9, 67, data_box, "│"},
    {9, 68, &ConfigFile::DirColor, "Dirs "},
    {9, 73, data_box, "│"},
    {9, 74, &ConfigFile::DoorColor, "Doors"},
    {9, 79, data_box, "│"},
    {10, 1, data_box, "├─────┼─────────────┼─────────────────────────────┼─────────┼─────┼─────┼─────┤"},
    {13, 22, total_box, "┌───────────────────────┬─────────────┐"},
    {14, 22, total_box, "│"},
    {14, 23, labels, "  Total File Areas:    "},
    {14, 46, total_box, "│"},
    {14, 47, &ConfigFile::TotDir, zero_total},
    {14, 60, total_box, "│"},
    {15, 22, total_box, "│"},
    {15, 23, labels, "                       "},
    {15, 46, total_box, "├─────────────┤"},
    {16, 22, total_box, "│"},
    {16, 23, labels, "       Total Doors:    "},
    {16, 46, total_box, "│"},
    {16, 47, &ConfigFile::TotDoor, zero_total},
    {16, 60, total_box, "│"},
    {17, 22, total_box, "│"},
    {17, 23, labels, "                       "},
    {17, 46, total_box, "├─────────────┤"},
    {18, 22, total_box, "│"},
    {18, 23, labels, "   Total Bulletins:    "},
    {18, 46, total_box, "│"},
    {18, 47, &ConfigFile::TotBlt, zero_total},
    {18, 60, total_box, "│"},
    {19, 22, total_box, "│"},
    {19, 23, labels, "                       "},
    {19, 46, total_box, "├─────────────┤"},
    {20, 22, total_box, "│"},
    {20, 23, labels, " Total Conferences:    "},
    {20, 46, total_box, "│"},
    {20, 47, &ConfigFile::TotConf, zero_total},
    {20, 60, total_box, "│"},
    {21, 22, total_box, "└───────────────────────┴─────────────┘"},
};

}  // namespace

void showboxes() {
    // Read once per drawing, so the date and time pieces show the same moment even when midnight
    // or a new second falls in between.
    const pc::DateTime now = pc::clock_now();
    const std::string name = shown_text(text_of(state.config.BBSName));
    for (const Piece& piece : pieces) {
        // A stored code that yields no attribute leaves the text colour alone, so such a piece
        // appears in the colour of the piece before it.
        colorpcb(state.config.*piece.field);
        pc::gotoxy(piece.col, piece.row);
        pc::cputs(fill_text(piece.fill, piece.utf8, now, name));
    }
}

}  // namespace vx::setup
