// Draws every colour, the box characters and the arrows, then shows the PC
// codes of the keys typed until 'q', for the real-terminal test. Ins switches
// the cursor between normal and solid as an editor's insert mode does, Del
// hides it; '!' runs the scanner and '@' this program as a child; 'w' writes
// twice and then works without reading a key until one is typed.
#include <poll.h>
#include <unistd.h>

#include <string>

#include "child.h"
#include "console.h"
#include "cp437.h"
#include "keyboard.h"
#include "session.h"

namespace {

void draw_colours_and_glyphs() {
    pc::clrscr();
    for (int back = 0; back < 8; ++back) {
        pc::gotoxy(1, back + 1);
        for (int blink = 0; blink < 2; ++blink) {
            for (int fore = 0; fore < 16; ++fore) {
                pc::textattr(fore | back << 4 | blink << 7);
                pc::cputs(std::string(1, static_cast<char>('A' + fore)));
            }
        }
    }
    pc::textattr(0x07);
    pc::gotoxy(1, 10);
    pc::cputs(pc::utf8_to_cp437("BOX ┌─┬┐│├┼┤└┴┘╔═╗║╚╝█▄ ARROWS ►◄↑↓→←⌂"));
    pc::gotoxy(1, 12);
    pc::cputs("Press keys; q ends.");
    pc::gotoxy(1, 14);
    pc::cputs("KEYS:");
}

void show_code(const std::string& code) {
    // Codes go on at the start of the next row rather than wrap inside one.
    if (pc::wherex() + static_cast<int>(code.size()) > 80) pc::gotoxy(1, pc::wherey() + 1);
    pc::cputs(code);
}

void extended_key(bool& insert) {
    const int code = pc::read_key();
    if (code == 82) {
        insert = !insert;
        pc::setcursortype(insert ? pc::CursorShape::solid : pc::CursorShape::normal);
    }
    if (code == 83) pc::setcursortype(pc::CursorShape::hidden);
    show_code(pc::format_text(" 0:%d", code));
}

}  // namespace

int main() {
    pc::start_program("pc-check");
    draw_colours_and_glyphs();
    bool insert = false;
    for (;;) {
        const int key = pc::read_key();
        if (key == 'q') break;
        if (key == '!' || key == '@') {
            pc::cprintf(" child:%d", pc::run_program(key == '!' ? "gleantor" : "pc-check"));
        } else if (key == 'w') {
            pc::cputs(" A");
            pc::cputs(" B");
            // The terminal is the one on standard input; a minute at most.
            pollfd typed{STDIN_FILENO, POLLIN, 0};
            poll(&typed, 1, 60'000);
            pc::cputs(" C");
        } else if (key == 0) {
            extended_key(insert);
        } else {
            show_code(pc::format_text(" %d", key));
        }
    }
    pc::cputs(" END");
    pc::gotoxy(1, 20);
    pc::setcursortype(pc::CursorShape::normal);
    return pc::end_program(0);
}
