#pragma once
// The PC screen as the programs use it: one screen for the whole run, written
// at the cursor in the current attribute, shown on the terminal when there is one.
#include <string>
#include <string_view>

#include "screen.h"

namespace pc {

Screen& pc_screen();

void clrscr();
void clreol();
void gotoxy(int col, int row);
int wherex();
int wherey();
void textattr(int attr);
void cputs(std::string_view cp437);
void cprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void puttext(const ScreenImage& image);
void setcursortype(CursorShape shape);

// Standard output as DOS shows it: on the screen at the cursor when it is
// the terminal, else to the real standard output so it can be logged, as
// UTF-8 with every byte but the line breaks shown as its screen glyph.
void out(std::string_view text);
void out_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Shows the latest state now, whatever the frame pacing says.
void show_screen();

std::string format_text(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace pc
