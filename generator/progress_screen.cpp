/*
 * Draws a framed box with a drop shadow on a cleared screen, then writes the configured CNFNLoc
 * text into its empty row. The fixed parts come from a constant table of coloured runs.
 */
#include <string>

#include "console.h"
#include "generator.h"
#include "records.h"

namespace vx::gen {

namespace {

constexpr pc::Attr frame = pc::attr(pc::white, pc::blue);
constexpr pc::Attr label = pc::attr(pc::light_green, pc::blue);
constexpr pc::Attr shadow = pc::attr(pc::dark_grey, pc::black);
constexpr pc::Attr blank = pc::attr(pc::white, pc::black);
constexpr pc::Attr path_colour = pc::attr(pc::light_red, pc::blue);

// A run has one colour, so row 6 takes three: the label starts at column 23 and its 37 characters,
// padding included, end just before the border at 60.
constexpr pc::TextRun progress_runs[] = {
    {21, 1, "╔══════════════════════════════════════╗", frame},
    {21, 2, "║           VORNEX Creating:           ║", frame},
    {21, 3, "╟──────────────────────────────────────╢", frame},
    {21, 4, "║                                      ║", frame},
    {21, 5, "╟──────────────────────────────────────╢", frame},
    {21, 6, "║ ", frame},
    {23, 6, "Reading Conference #                 ", label},
    {60, 6, "║", frame},
    {21, 7, "╚══════════════════════════════════════╝", frame},
    {62, 2, "█", shadow}, {62, 3, "█", shadow}, {62, 4, "█", shadow},
    {62, 5, "█", shadow}, {62, 6, "█", shadow}, {62, 7, "█", shadow},
    {23, 8, "▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄█", shadow},
};

}  // namespace

void show_progress_screen() {
    // Built on the first call and kept, as the runs are constant.
    static const pc::ScreenImage image = pc::image_of(progress_runs, pc::Cell{' ', blank});
    pc::clrscr();
    pc::puttext(image);
    pc::textattr(path_colour);
    // Row 4 is blank in the image, so this text must follow puttext; columns 23 to 59 hold 37
    // characters.
    pc::gotoxy(23, 4);
    pc::cputs(text_of(state.config.CNFNLoc));
}

}  // namespace vx::gen
