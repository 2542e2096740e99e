#pragma once
// The setup program's fixed screens as data: runs of text in one colour.
#include <span>

#include "screen.h"

namespace vx::setup {

using Run = pc::TextRun;

// Writes the runs on the screen at their places, in their colours.
void draw_runs(std::span<const Run> runs);

}  // namespace vx::setup
