#pragma once
// The setup program's fixed screens as data: runs of text in one colour.
#include <cstdint>
#include <span>

#include "screen.h"

namespace vx::setup {

struct Run {
    int col, row;
    const char* utf8;    // the glyphs as they look; shown in code page 437
    std::uint8_t attr;
};

// A whole screen image: the runs on blanks in light grey on black.
pc::ScreenImage build_image(std::span<const Run> runs);
// Writes the runs on the screen at their places, in their colours.
void draw_runs(std::span<const Run> runs);

}  // namespace vx::setup
