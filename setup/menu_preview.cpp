// F8 on the table: the menu as callers will see it, before anything is saved.
#include <algorithm>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "clock.h"
#include "conference_table.h"
#include "console.h"
#include "generator.h"
#include "keyboard.h"
#include "screen_pages.h"
#include "setup.h"
#include "setup_state.h"
#include "speaker.h"

namespace vx::setup {

namespace {

constexpr char more_prompt[] = "-- More --";
constexpr std::size_t line_end = 79;  // the last column of the table's help lines
// Screens held at a time. One outside them is made again from the start of
// the menu, which takes about as long as the first screen did, so that a
// menu of thousands of screens never stands in memory whole.
constexpr std::size_t held_screens = 64;

// What the preview shows the menu of: the file's records with the one under
// the table cursor as it is being edited, the settings in memory, one time.
struct Menu {
    std::int32_t current;
    pc::DateTime now;
};

struct Held {
    std::vector<view::ShownScreen> screens;
    std::size_t first = 0;  // the number of screens[0]
    bool holds(std::size_t index) const { return index >= first && index - first < screens.size(); }
};

// Makes the menu as the generator would write it now and keeps its screens
// `first` to `first + held_screens - 1`; the number of screens in all when
// `count_all`, else as far as they go.
std::size_t make_screens(const Menu& menu, std::size_t first, bool count_all, Held& held) {
    view::ScreenPages pages;
    pages.first_kept = first;
    pages.last_kept = first + held_screens - 1;
    pages.count_all = count_all;
    pages.screens.reserve(held_screens);
    view::TextFeed feed(pages, menu.now);
    std::int32_t next = 0;
    const gen::MenuRoad road{
        [&next, &menu](ConfigData& into) {
            const std::int32_t number = next++;
            if (!peek_record(number, into)) return pc::ReadResult{};
            if (number == menu.current) into = state.data;
            return pc::ReadResult{sizeof into, 0};
        },
        [&feed](std::string_view bytes) { return feed.feed(bytes); },
        false,
        menu.now,
    };
    try {
        gen::write_menu(state.config, road);
        feed.finish();
    } catch (const view::ReadFailure& failure) {
        pages.end_with_note("(" + failure.host_path + ": cannot read: " + failure.why + ")");
    }
    pages.finish();
    held.screens = std::move(pages.screens);
    held.first = first;
    return pages.made;
}

// The preview's own line: where it stands and its keys.
std::string status_text(std::size_t index, std::size_t count) {
    return pc::format_text(" Menu preview: screen %zu of %zu  PgUp/PgDn/Home/End  Esc=Back ", index + 1, count);
}

bool blank(const pc::Cell& cell) { return cell.ch == ' ' && pc::Attr{cell.attr}.back() == pc::black; }

// The lowest row whose last `width` columns before column 80 the page leaves
// blank, the pause's prompt counted as drawn; row 25 when none does.
int status_row(const view::ShownScreen& shown, int prompt_end, std::size_t width) {
    const int from = static_cast<int>(line_end - width) + 1;
    for (int row = pc::screen_rows; row >= 1; --row) {
        if (shown.paused && row == shown.row && prompt_end >= from) continue;
        bool free = true;
        for (int col = from; col <= static_cast<int>(line_end) && free; ++col)
            free = blank(shown.cells[static_cast<std::size_t>((row - 1) * pc::screen_cols + col - 1)]);
        if (free) return row;
    }
    return pc::screen_rows;
}

// `text` into the cells from `col` of `row`, cut at column 80. Set in the
// image, not written: a write to the last cell would scroll the screen.
int put_cells(pc::ScreenImage& cells, int col, int row, std::string_view text, pc::Attr attr) {
    const std::size_t room = static_cast<std::size_t>(pc::screen_cols - col + 1);
    text = text.substr(0, std::min(text.size(), room));
    for (std::size_t i = 0; i < text.size(); ++i)
        cells[static_cast<std::size_t>((row - 1) * pc::screen_cols + col - 1) + i] = {static_cast<std::uint8_t>(text[i]), attr};
    return col + static_cast<int>(text.size()) - 1;
}

void draw(const view::ShownScreen& shown, std::size_t index, std::size_t count) {
    pc::ScreenImage cells = shown.cells;
    int prompt_end = 0;
    // Where the viewer asks the caller to go on.
    if (shown.paused && shown.col <= pc::screen_cols)
        prompt_end = put_cells(cells, shown.col, shown.row, more_prompt, view::note_attribute);
    const std::string status = status_text(index, count).substr(0, line_end);
    put_cells(cells, static_cast<int>(line_end - status.size()) + 1, status_row(shown, prompt_end, status.size()), status,
              pc::attr(pc::white, pc::blue));
    pc::puttext(cells);
}

// The screen to show after a key; the same one for keys that do nothing.
// Space goes on and q leaves, as at the viewer's pause.
std::size_t moved(std::size_t index, std::size_t count, bool& done) {
    const int k = pc::read_key();
    if (k == pc::esc_key || k == 'q' || k == 'Q') done = true;
    if (k == ' ') return std::min(index + 1, count - 1);
    if (k != 0) return index;
    const pc::Key key = pc::extended_key(pc::read_key());
    if (key == pc::Key::mouse) {
        const auto event = pc::mouse_event();
        if (!event || event->kind == pc::MouseEvent::Kind::click) return index;
        return event->kind == pc::MouseEvent::Kind::wheel_up ? (index > 0 ? index - 1 : 0) : std::min(index + 1, count - 1);
    }
    switch (key) {
        case pc::Key::pgup: return index > 0 ? index - 1 : 0;
        case pc::Key::pgdn: return std::min(index + 1, count - 1);
        case pc::Key::home: return 0;
        case pc::Key::end: return count - 1;
        default: return index;
    }
}

void show_screens(std::int32_t current) {
    const Menu menu{current, pc::clock_now()};
    Held held;
    std::size_t count = make_screens(menu, 0, true, held);
    if (count == 0) return;
    pc::setcursortype(pc::CursorShape::hidden);
    std::size_t index = 0;
    for (bool done = false; !done;) {
        if (!held.holds(index)) {
            // Paging on holds the screens after this one; paging back, and
            // End, hold those before it.
            const bool back = index < held.first || index + 1 == count;
            make_screens(menu, back ? index + 1 - std::min(index + 1, held_screens) : index, false, held);
            // The file cannot change under the table, but a shorter menu must not be read past.
            if (!held.holds(index)) {
                if (held.screens.empty()) return;
                count = held.first + held.screens.size();
                index = count - 1;
            }
        }
        draw(held.screens[index - held.first], index, count);
        index = moved(index, count, done);
    }
}

// Back to the table exactly as it was left.
void back_to(const pc::Screen& kept) {
    pc::puttext(kept.cells);
    pc::textattr(kept.attr);
    pc::gotoxy(kept.col, kept.row);
    pc::setcursortype(kept.cursor);
}

}  // namespace

void preview_menu(std::int32_t current) {
    const pc::Screen kept = pc::pc_screen();
    try {
        show_screens(current);
    } catch (const std::bad_alloc&) {
        // What the preview took is given back by now; the table and its
        // unsaved record are as they were, and the sysop is told why nothing showed.
        back_to(kept);
        passing_message(white, red, " Not enough memory to preview the menu  Nothing is lost. ");
        pc::sound_tone(200, 100);
        return;
    }
    back_to(kept);
}

}  // namespace vx::setup
