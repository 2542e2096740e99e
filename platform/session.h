#pragma once
// Start and end of a program's run on this PC.
#include <string>
#include <string_view>

#include "terminal.h"

namespace pc {

// An interactive program needs the screen to take keys and waits for a
// terminal big enough; a batch program runs on without the terminal instead,
// so that its messages reach standard output as text.
enum class ProgramKind { interactive, batch };

// Takes the terminal when there is one; without one the run goes on headless.
// `name` opens every line the program writes to standard error.
void start_program(std::string_view name, ProgramKind kind = ProgramKind::interactive);
// The name alone, for a program that draws no PC screen: the platform's own
// lines (a refusal's remedy among them) then name the right program.
void name_program(std::string_view name);
// Before start_program: the program takes mouse clicks and the wheel where
// the terminal reports them. Off by default, and for --no-mouse.
void want_mouse(bool wanted);
// Before start_program: an interactive program draws on a screen of its own
// where the terminal has one, so that the shell's screen is as it was after
// the run, with the last screen printed below it as text; nothing of it when
// the run is left at the notice of a terminal too small.
void want_own_screen(bool wanted);
// For -q: what goes to standard output without the terminal is written only
// when the run fails, so that a nightly job reports only trouble.
void write_output_only_on_failure();
// Restores the terminal, writes the noted failures to standard error and
// checks standard output; returns the exit status to use.
int end_program(int status);
// Memory ran out where nothing could give it back: the open editor's work is
// saved as on a hangup, a line goes to standard error, and the run ends with 1.
[[noreturn]] void end_run_out_of_memory();
// Whether the run has a terminal to show the screen and take keys.
bool has_terminal();
// Why the run has no terminal; `none` when it has one.
NoTerminal why_no_terminal();
// The terminal type the run was given (TERM), for messages.
std::string terminal_type();
// Notes a line for standard error ("name: text"); it is written once the
// screen is released, so it never lands on the PC screen. Control bytes, C1
// controls and bytes that are not UTF-8 are noted as "\x1b", so that no name
// from the data reaches a terminal as a control sequence.
void note_failure(std::string_view text);

}  // namespace pc
