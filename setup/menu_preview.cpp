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
constexpr char keys_help[] = "PgUp/PgDn/Home/End=Screens    ESC=Back  ";
constexpr std::size_t line_width = 79;  // as the table's help lines

// The menu the generator would write now: the file's records, the one under
// the table cursor as it is being edited, and the settings in memory.
std::string menu_as_it_stands(std::int32_t current) {
    std::int32_t next = 0;
    return gen::menu_text(state.config, [&next, current](ConfigData& into) {
        const std::int32_t number = next++;
        if (!peek_record(number, into)) return pc::ReadResult{};
        if (number == current) into = state.data;
        return pc::ReadResult{sizeof into, 0};
    });
}

// The preview's own line, in the colours of the table's help lines. It covers
// row 25, which the menu's pages leave empty when a pause separates them.
std::string status_line(std::size_t index, std::size_t count) {
    const std::string_view keys = keys_help;
    std::string line = pc::format_text("  Menu preview: screen %zu of %zu", index + 1, count);
    line.resize(std::max(line.size() + 1, line_width - keys.size()), ' ');
    line += keys;
    return line.substr(0, line_width);
}

void draw(const view::ShownScreen& shown, std::size_t index, std::size_t count) {
    pc::puttext(shown.cells);
    if (shown.paused && shown.col <= pc::screen_cols) {
        // Where the viewer asks the caller to go on.
        pc::gotoxy(shown.col, shown.row);
        pc::textattr(view::note_attribute);
        pc::cputs(std::string_view(more_prompt).substr(0, static_cast<std::size_t>(pc::screen_cols - shown.col + 1)));
    }
    pc::gotoxy(1, pc::screen_rows);
    color(white, blue);
    pc::cputs(status_line(index, count));
    color(light_grey, black);
    pc::clreol();
}

// The screen to show after a key; the same one for keys that do nothing.
std::size_t moved(std::size_t index, std::size_t count, bool& done) {
    const int k = pc::read_key();
    if (k == pc::esc_key) done = true;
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
    const std::vector<view::ShownScreen> screens = view::shown_screens(menu_as_it_stands(current), pc::clock_now());
    if (screens.empty()) return;
    pc::setcursortype(pc::CursorShape::hidden);
    std::size_t index = 0;
    for (bool done = false; !done;) {
        draw(screens[index], index, screens.size());
        index = moved(index, screens.size(), done);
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
        message_row(21, white, red, " Not enough memory to preview the menu  Nothing is lost. ");
        pc::sound_tone(200, 100);
        return;
    }
    back_to(kept);
}

}  // namespace vx::setup
