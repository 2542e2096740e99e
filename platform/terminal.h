#pragma once
// The presenter: shows the PC screen model on the controlling terminal and
// reads its raw input bytes. The only part of the system that speaks curses.
// Every call but read_byte and the signal-handler calls is made with the
// screen lock held (console.cpp), since frames are also drawn by the pacer.
#include "screen.h"

namespace pc {

// Why a run has no terminal; `none` when it has one.
enum class NoTerminal {
    none,
    not_in_foreground,  // no controlling terminal, or one this process has in the background
    type_unset,         // TERM is not set, or empty
    type_unknown,       // no description of TERM on this machine
    type_unusable,      // a description that cannot place the cursor, such as "dumb"
    too_small,          // a batch program does not take a terminal smaller than the PC screen
};

}  // namespace pc

namespace pc::terminal {

// Takes the controlling terminal when there is a usable one that this
// process has in the foreground, and says why not for a cron job, a pipe, an
// unknown terminal type or a background job. With `batch`, a terminal smaller
// than the PC screen is not taken either. `model` is the screen to show.
NoTerminal open(const Screen& model, bool batch);
// Whether the next open switches on mouse reporting, where the terminal has a
// mouse. It is off again while a child runs, while the terminal is too small,
// at the close and in restore_from_signal.
void want_mouse(bool wanted);
// Whether the next open of an interactive run draws on a screen of its own,
// where the terminal has one: the shell's screen then comes back as it was
// at the close, the last screen printed below it (close, restore_from_signal).
void want_own_screen(bool wanted);
// Whether this run asked the terminal for mouse reports (wanted, and the
// terminal has a mouse); reports that come without are no input of ours.
bool mouse_reported();
// Brings the terminal up to the model, sending only the cells that changed.
void show();
// One raw input byte, -1 when none came within `timeout_ms` (negative waits
// for ever), -2 when the terminal is gone, -3 after a resize (show() redraws).
int read_byte(int timeout_ms);
// False while the terminal is smaller than the PC screen.
bool big_enough();
void ring_bell();
// Hands the terminal to a child program and takes it back afterwards, with
// the keys typed meanwhile dropped.
void suspend();
void resume();
// Where the last screen is once the terminal is the shell's again.
enum class LastScreen {
    in_view,  // left on the terminal, the cursor below it
    as_text,  // gone from view: what it holds is for standard output to print
    dropped,  // the notice of a terminal too small was in view: nothing to print
};
// Shows the final screen and gives the terminal back to the shell as it was.
LastScreen close();

// For signal handlers, async-signal-safe. A resize to take at the next frame:
void note_resize();
bool resize_pending();
// The terminal's modes, cursor and attributes as the shell had them, the
// last frame left in view (printed below the shell's screen where the run
// drew on one of its own); nothing after this draws. While a child program
// has the terminal, its screen stays in view.
void restore_from_signal();

}  // namespace pc::terminal
