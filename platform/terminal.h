#pragma once
// The presenter: shows the PC screen model on the controlling terminal and
// reads its raw input bytes. The only part of the system that speaks curses.
#include "screen.h"

namespace pc::terminal {

// Takes the controlling terminal when there is a usable one; false for a
// cron job, a pipe or an unknown terminal type. `model` is the screen to show.
bool open(const Screen& model);
bool is_open();
// Brings the terminal up to the model, sending only the cells that changed.
void show();
// One raw input byte, -1 when none came within `timeout_ms` (negative waits
// for ever), -2 when the terminal is gone, -3 after a resize, which redraws.
int read_byte(int timeout_ms);
// False while the terminal is smaller than the PC screen.
bool big_enough();
void ring_bell();
// Hands the terminal to a child program and takes it back afterwards.
void suspend();
void resume();
// Shows the final screen and gives the terminal back to the shell as it was.
void close();

}  // namespace pc::terminal
