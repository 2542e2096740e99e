#include <cstring>
#include <iterator>
#include <new>
#include <string>
#include <string_view>

#include "colour.h"
#include "colour_code.h"
#include "console.h"
#include "cp437.h"
#include "data_lock.h"
#include "dos_file.h"
#include "hangup_save.h"
#include "keyboard.h"
#include "session.h"
#include "setup.h"
#include "setup_state.h"
#include "speaker.h"

namespace vx::setup {

// Stores a working colour into element `col1`'s own colour when `boxes` is
// not 0, else into the colour of the box that holds it.
void pcbclr(int col1, int fg, int bg, int boxes);
// The blinking arrow on the bar left of element `col1`.
void box_pos(int col1);
// The bar back in place of the arrow, in its box's colour.
void box_old(int col1);

namespace {

using Field = ColourCode ConfigFile::*;

struct BoxElement {
    Field own;  // what F1 to F4 colour
    Field box;  // what F5 to F8 colour
    int mark_col, mark_row;
};

// In the order the arrow keys walk them; each mark sits on the bar just left of its element.
constexpr BoxElement elements[] = {
    {&ConfigFile::TimeColor, &ConfigFile::TitleBoxClr, 1, 3},
    {&ConfigFile::TitleColor, &ConfigFile::TitleBoxClr, 28, 3},
    {&ConfigFile::SysColor, &ConfigFile::TitleBoxClr, 52, 3},
    {&ConfigFile::BBSColor, &ConfigFile::TitleBoxClr, 1, 6},
    {&ConfigFile::NumberColor, &ConfigFile::DataBoxClr, 1, 9},
    {&ConfigFile::NameColor, &ConfigFile::DataBoxClr, 7, 9},
    {&ConfigFile::DescColor, &ConfigFile::DataBoxClr, 21, 9},
    {&ConfigFile::NetColor, &ConfigFile::DataBoxClr, 51, 9},
    {&ConfigFile::BltColor, &ConfigFile::DataBoxClr, 61, 9},
    {&ConfigFile::DirColor, &ConfigFile::DataBoxClr, 67, 9},
    {&ConfigFile::DoorColor, &ConfigFile::DataBoxClr, 73, 9},
    {&ConfigFile::TotText, &ConfigFile::TotalBoxClr, 22, 14},
    {&ConfigFile::TotDir, &ConfigFile::TotalBoxClr, 46, 14},
    {&ConfigFile::TotDoor, &ConfigFile::TotalBoxClr, 46, 16},
    {&ConfigFile::TotBlt, &ConfigFile::TotalBoxClr, 46, 18},
    {&ConfigFile::TotConf, &ConfigFile::TotalBoxClr, 46, 20},
};
constexpr int element_count = static_cast<int>(std::size(elements));

const BoxElement* element(int col1) {
    return col1 >= 1 && col1 <= element_count ? &elements[col1 - 1] : nullptr;
}

struct HelpLine {
    int row;
    const char* utf8;
};

constexpr HelpLine help_lines[] = {
    {24, "  F1/F2=Foreground             F3/F4=Background             ←→↑↓=Move        "},
    {25, "  F5/F6=Box Foreground         F7/F8=Box Background         ESC=Quit & Save  "},
};

using pc::Key;

struct ColourKey {
    Key key;
    void (*step)(WorkingColour&);
    int boxes;  // as pcbclr takes it: not 0 for the element's own colour
};

constexpr ColourKey colour_keys[] = {
    {Key::f1, fore_down, 1}, {Key::f2, fore_up, 1}, {Key::f3, back_down, 1}, {Key::f4, back_up, 1},
    {Key::f5, fore_down, 0}, {Key::f6, fore_up, 0}, {Key::f7, back_down, 0}, {Key::f8, back_up, 0},
};

struct MoveKey {
    Key key;
    int step;
};

constexpr MoveKey move_keys[] = {{Key::up, -1}, {Key::left, -1}, {Key::down, +1}, {Key::right, +1}};


// The element whose mark or text was clicked: the last mark on its row at or left of it; 0 for none.
int clicked_element() {
    const auto click = pc::mouse_event();
    if (!click || click->kind != pc::MouseEvent::Kind::click) return 0;
    int found = 0;
    for (int n = 1; n <= element_count; ++n) {
        const BoxElement& e = elements[n - 1];
        if (e.mark_row == click->row && e.mark_col <= click->col) found = n;
    }
    return found;
}

void act_on(Key ext, int& col, WorkingColour& colour) {
    if (ext == Key::mouse) {
        if (const int clicked = clicked_element(); clicked != 0) {
            box_old(col);
            col = clicked;
        }
        return;
    }
    for (const ColourKey& key : colour_keys) {
        if (key.key != ext) continue;
        key.step(colour);
        pcbclr(col, colour.forec, colour.backc, key.boxes);
        return;
    }
    for (const MoveKey& key : move_keys) {
        if (key.key != ext) continue;
        box_old(col);
        col = (col - 1 + key.step + element_count) % element_count + 1;
        return;
    }
}

void show_help() {
    color(white, blue);
    for (const HelpLine& line : help_lines) {
        pc::gotoxy(1, line.row);
        pc::cputs(pc::utf8_to_cp437(line.utf8));
    }
}

// The record replaces VORNEX.CFG whole, or the old file stays as it was. A
// lock lost to another program writes nothing: that one may have saved since.
bool save_config() {
    constexpr std::string_view name = "VORNEX.CFG";
    if (std::string why; !pc::writer_lock_kept(why)) {
        pc::note_failure(why + "; the box colours are not saved");
        return false;
    }
    if (!pc::dos_open(state.config_o, name, pc::OpenMode::replace)) {
        pc::note_file_failure(state.config_o, name);
        return false;
    }
    const bool written = pc::dos_write(state.config_o, {reinterpret_cast<const char*>(&state.config), sizeof state.config});
    if (pc::dos_close(state.config_o) && written) return true;
    pc::note_file_failure(state.config_o, name);
    return false;
}

// The sysop must know the colours have not reached the file; they stay in
// memory and the caller goes on.
void report_unsaved() {
    state.changes_lost = true;
    color(white, red);
    pc::gotoxy(1, 22);
    pc::cputs(" VORNEX.CFG could not be written; the new colours are not saved. Press a key. ");
    pc::sound_tone(1000, 1000);
    if (pc::read_key() == 0) pc::read_key();
}

}  // namespace

void pcbclr(int col1, int fg, int bg, int boxes) {
    const BoxElement* target = element(col1);
    if (target == nullptr) return;
    ColourCode code;
    build_code(code, fg, bg);
    std::memcpy(state.config.*(boxes != 0 ? target->own : target->box), code, sizeof code);
}

void box_pos(int col1) {
    const BoxElement* target = element(col1);
    if (target == nullptr) return;
    color(blinking + red, light_grey);
    pc::gotoxy(target->mark_col, target->mark_row);
    pc::cputs("\x1a");  // →
}

void box_old(int col1) {
    const BoxElement* target = element(col1);
    if (target == nullptr) return;
    colorpcb(state.config.*target->box);
    pc::gotoxy(target->mark_col, target->mark_row);
    pc::cputs("\xb3");  // │
}

void paintbox() {
    // A dropped session saves the colours, as Esc would.
    const pc::SaveOnHangup save([] { save_config(); });
    int col = 1;
    WorkingColour colour;
    color(light_grey, black);
    pc::clrscr();
    showboxes();
    show_help();
    box_pos(col);
    int k = 0;
    do {
        // Caught here, where the colours being edited can still be saved.
        try {
            k = pc::read_key();
            if (k == 0) act_on(pc::extended_key(pc::read_key()), col, colour);
        } catch (const std::bad_alloc&) {
            pc::end_run_out_of_memory();
        }
        showboxes();
        box_pos(col);
    } while (k != pc::esc_key);
    if (!save_config()) report_unsaved();
}

}  // namespace vx::setup
