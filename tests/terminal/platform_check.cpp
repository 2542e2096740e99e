// Draws every colour, the box characters and the arrows, then shows the PC
// codes of the keys typed until 'q' ('!' runs the scanner as a child program),
// for the real-terminal test.
#include <string>

#include "child.h"
#include "console.h"
#include "cp437.h"
#include "keyboard.h"
#include "session.h"

int main() {
    pc::start_program("pc-check");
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
    for (;;) {
        const int key = pc::read_key();
        if (key == 'q') break;
        if (key == '!') {
            pc::cprintf(" child:%d", pc::run_program("gleantor"));
            continue;
        }
        const std::string code = key == 0 ? pc::format_text(" 0:%d", pc::read_key()) : pc::format_text(" %d", key);
        // Codes go on at the start of the next row rather than wrap inside one.
        if (pc::wherex() + static_cast<int>(code.size()) > 80) pc::gotoxy(1, pc::wherey() + 1);
        pc::cputs(code);
    }
    pc::cputs(" END");
    pc::gotoxy(1, 20);
    return pc::end_program(0);
}
