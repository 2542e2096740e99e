#include <string>

#include "console.h"
#include "generator.h"
#include "records.h"

namespace vx::gen {

namespace {

constexpr std::uint8_t frame = 0x1F;    // white on blue
constexpr std::uint8_t label = 0x1A;    // light green on blue
constexpr std::uint8_t shadow = 0x08;   // dark grey on black
constexpr std::uint8_t blank = 0x0F;    // white on black
constexpr std::uint8_t path_colour = 0x1C;  // light red on blue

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
    static const pc::ScreenImage image = pc::image_of(progress_runs, pc::Cell{' ', blank});
    pc::clrscr();
    pc::puttext(image);
    pc::textattr(path_colour);
    pc::gotoxy(23, 4);
    pc::cputs(text_of(config.CNFNLoc));
}

}  // namespace vx::gen
