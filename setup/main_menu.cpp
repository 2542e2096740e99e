#include "colour.h"
#include "colour_code.h"
#include "console.h"
#include "keyboard.h"
#include "screen_runs.h"
#include "setup.h"
#include "setup_state.h"

namespace vx::setup {

namespace {

constexpr pc::Attr frame = pc::attr(light_grey, blue);
constexpr pc::Attr title = pc::attr(light_green, blue);
constexpr pc::Attr choice = pc::attr(white, blue);
constexpr pc::Attr shadow = pc::attr(dark_grey, black);
constexpr pc::Attr prompt_frame = pc::attr(light_blue, black);
constexpr pc::Attr prompt = pc::attr(yellow, blue);
constexpr pc::Attr pointer = pc::attr(yellow, black);

constexpr Run menu_runs[] = {
    {16, 1, "╔════════════", frame},
    {29, 1, "[ VORNEX Setup Menu ]", title},
    {50, 1, "═════════════╗", frame},
    {16, 2, "║                                              ║", frame},
    {16, 3, "║                                              ║", frame},
    {16, 4, "║                                              ║", frame},
    {16, 5, "║                                              ║", frame},
    {16, 6, "║                                              ║", frame},
    {16, 7, "║                                              ║", frame},
    {29, 3, "1 - Basic Setup", choice},
    {29, 4, "2 - Configure Conferences", choice},
    {29, 5, "3 - Configure Boxes", choice},
    {29, 6, "4 - Exit Setup", choice},
    {16, 8, "╚══════════════════════════════════════════════╝", frame},
    {65, 2, "█", shadow},
    {65, 3, "█", shadow},
    {65, 4, "█", shadow},
    {65, 5, "█", shadow},
    {65, 6, "█", shadow},
    {65, 7, "█", shadow},
    {65, 8, "█", shadow},
    {65, 9, "█", shadow},
    {18, 9, "▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄", shadow},
    {23, 11, "╔═", prompt_frame},
    {25, 11, " Enter the number of your choice! ", prompt},
    {23, 12, "╚═", prompt_frame},
    {25, 12, "►", pointer},
};

void boxes() {
    pc::setcursortype(pc::CursorShape::hidden);
    paintbox();
    pc::setcursortype(pc::CursorShape::normal);
}

// An editor of the files holds them from its start to its end, and only then:
// a setup left at the menu keeps no one else out.
void locked(void (*editor)()) {
    if (!take_editor_lock()) return;
    editor();
    release_editor_lock();
}

// The choice whose line of the box was clicked, or 0.
int clicked_choice() {
    const auto click = pc::mouse_event();
    if (!click || click->kind != pc::MouseEvent::Kind::click) return 0;
    if (click->col < 17 || click->col > 62 || click->row < 3 || click->row > 6) return 0;
    return '1' + click->row - 3;
}

// Runs the choice of one key; false when it leaves the menu.
bool choose(int key) {
    if (key == pc::scan_code(pc::Key::mouse)) key = clicked_choice();
    switch (key) {
    case '1': locked([] { setup(); }); break;
    case '2': locked(configconf); break;
    case '3': locked(boxes); break;
    case '4':
    case pc::esc_key: return false;
    default: break;
    }
    return true;
}

}  // namespace

void showmm() {
    static const pc::ScreenImage IMAGEDATA = pc::image_of(menu_runs);
    color(light_grey, black);
    pc::clrscr();
    pc::puttext(IMAGEDATA);
    pc::setcursortype(pc::CursorShape::normal);
}

void mainmenu() {
    // A short file fills the leading fields; the others keep what they held.
    read_or_end_run(state.config_i, "VORNEX.CFG", &state.config, sizeof state.config);
    pc::dos_close(state.config_i);
    // A key with an extended code comes as 0, which only redraws, then its code.
    do {
        showmm();
        pc::gotoxy(26, 12);
        pc::clreol();
    } while (choose(pc::read_key_echo()));
}

}  // namespace vx::setup
