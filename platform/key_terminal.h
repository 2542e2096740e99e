#pragma once
// The controlling terminal for keys alone, for a program that writes its own
// output to it (a pager's pause): no curses, no screen model. The keys are
// read through the keyboard (read_one_key), as every program reads them.
#include <string_view>

namespace pc::key_terminal {

// Takes the controlling terminal when this process has it in the
// foreground; false when there is none. From then on a signal that ends the
// run first gives the terminal its modes back and resets its colours, and a
// stop (Ctrl-Z from elsewhere, SIGTSTP, or a read or mode change in the
// background) gives the modes back before it stops and takes them again
// when the run goes on in the foreground.
bool open();
// Keys one at a time, without echo or line editing, Ctrl-C a key among the
// others; the keys typed before are dropped, so that the next one answers.
// False when the terminal refused the modes. `redrawn` (a prompt) is drawn
// again when the run goes on after a stop, for the shell has written over it.
bool raw(std::string_view redrawn = {});
// The shell's modes again; the keys typed meanwhile and not read are dropped.
void cooked();
// The descriptor keys come from: the terminal when open, else standard input.
int input_fd();
// For the signal handlers; async-signal-safe.
void restore_from_signal();

}  // namespace pc::key_terminal
