#pragma once
// A display file as the screens the viewer stops at: each pause, each clear
// and the end leave the 80 x 25 PC screen as the caller sees it then.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "display_screen.h"

namespace vx::view {

// One screen as it stood when a pause or a clear came, or the text ended.
struct ShownScreen {
    pc::ScreenImage cells{};
    bool paused = false;  // a pause: its prompt stands at the cursor
    int col = 1, row = 1; // the cursor then
};

// Screens kept at most: each holds a whole PC screen, and a file of pauses
// alone would otherwise make one per line. A menu of every conference a BBS
// can hold needs about 3,125.
inline constexpr std::size_t most_shown_screens = 8192;

// The screens in order. A screen on which nothing was drawn since the last
// one is none; rows past the bottom scroll the top off, as on the terminal.
// The last screen kept ends with a dim note when more would have followed.
// Screens are numbered from 0 as they are made; only those from `first_kept`
// to `last_kept` are held, so that a long text costs a few screens, and with
// `count_all` off no more is read once the last of them is made.
class ScreenPages final : public RowSink {
public:
    std::size_t first_kept = 0;
    std::size_t last_kept = SIZE_MAX;
    bool count_all = true;
    std::size_t made = 0;  // screens so far, held or not

    bool take(const Row& row) override;
    // The screen left when the text ends.
    void finish();
    // A line in the viewer's dim colour where the text was cut off.
    void end_with_note(std::string_view text);
    std::vector<ShownScreen> screens;

private:
    void keep(bool paused, bool at_end = false);
    void new_line();
    bool full() const { return made >= most_shown_screens || (!count_all && made > last_kept); }
    pc::Screen screen_;
    bool drawn_ = false;  // since the last screen kept
};

// The screens of display-code text in memory, its "%" lines followed as the
// viewer follows them. A named file that cannot be read ends the text with a
// dim note that says why.
std::vector<ShownScreen> shown_screens(std::string_view text, const pc::DateTime& now);

}  // namespace vx::view
