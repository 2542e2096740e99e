/*
 * Plays the interpreter's rows onto one PC screen and copies that screen out at each pause, clear
 * and end of text. Drawn cells and line ends mark the screen as changed, and an unchanged one is
 * skipped. The caller must finish after the last row, or whatever was drawn since the last mark is
 * lost.
 */
#include "screen_pages.h"

#include <algorithm>
#include <string>

namespace vx::view {

namespace {

// Bytes of text in memory, read as a file would be.
ByteSource memory_source(std::string_view text) {
    return {[text](char* buffer, std::size_t n) mutable {
                const std::size_t take = std::min(n, text.size());
                std::copy_n(text.data(), take, buffer);
                text.remove_prefix(take);
                return pc::ReadResult{take, 0};
            },
            {}, text.size(), {}};
}

}  // namespace

void ScreenPages::new_line() {
    screen_.col = 1;
    if (screen_.row < pc::screen_rows) {
        ++screen_.row;
        return;
    }
    auto& cells = screen_.cells;
    // The overlapping copy is sound because it runs forward to a lower place; the row stays at the
    // bottom.
    std::copy(cells.begin() + pc::screen_cols, cells.end(), cells.begin());
    std::fill(cells.end() - pc::screen_cols, cells.end(), Cell{});
}

void ScreenPages::keep(bool paused, bool at_end) {
    if (!drawn_ || full()) return;
    // With 8191 made, this screen is the last that fits. At the end of the text nothing follows,
    // so no note is due.
    if (!at_end && made + 1 == most_shown_screens) {
        end_with_note("(the preview stops here, at screen " + std::to_string(most_shown_screens) + ")");
        paused = false;
    }
    if (made >= first_kept && made <= last_kept) screens.push_back({screen_.cells, paused, screen_.col, screen_.row});
    ++made;
    drawn_ = false;
}

bool ScreenPages::take(const Row& row) {
    if (full()) return false;
    switch (row.mark) {
        case Mark::row:
            for (const Cell& cell : row.cells) {
                // The terminal wraps when a cell comes after the last column, not before.
                if (screen_.col > pc::screen_cols) new_line();
                // An 80th cell leaves the column at 81, so a line end then moves down one row, not
                // two.
                pc::cell_at(screen_, screen_.col++, screen_.row) = cell;
                drawn_ = true;
            }
            if (row.line_end) {
                for (std::uint32_t i = 0; i < row.repeat; ++i) new_line();
                drawn_ = true;
            }
            break;
        case Mark::clear_screen:
            // Kept before the wipe, which would otherwise lose it.
            keep(false);
            screen_.attr = neutral_attribute;
            pc::clear_screen(screen_);
            break;
        case Mark::more: keep(true); break;
    }
    return true;
}

void ScreenPages::finish() { keep(false, true); }

void ScreenPages::end_with_note(std::string_view text) {
    if (screen_.col != 1) new_line();
    // Cut to one row, since this loop does not wrap.
    for (const char ch : text.substr(0, screen_columns))
        pc::cell_at(screen_, screen_.col++, screen_.row) = {static_cast<std::uint8_t>(ch), note_attribute};
    new_line();
    drawn_ = true;
}

std::vector<ShownScreen> shown_screens(std::string_view text, const pc::DateTime& now) {
    ScreenPages pages;
    ByteSource source = memory_source(text);
    try {
        interpret_stream(source, pages, now);
    } catch (const ReadFailure& failure) {
        // The note counts as drawing, so finish keeps it even on an otherwise empty screen.
        pages.end_with_note("(" + failure.host_path + ": cannot read: " + failure.why + ")");
    }
    pages.finish();
    return std::move(pages.screens);
}

}  // namespace vx::view
