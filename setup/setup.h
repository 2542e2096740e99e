#pragma once
// The routines of the setup program that its screens call across files.
#include <string>
#include <string_view>

namespace vx::setup {

// The program's run: first run or main menu; the exit status.
int setup_main();
// Runs GLEANTOR beside this program; its exit status, or -1 when it cannot start.
int gleantor();
// The main menu, until the sysop leaves it.
void mainmenu();
void showmm();

// The one field editor: edits `info` (a buffer of `length` bytes) in place on
// the screen from the cursor on, until Enter; `show` only paints it.
void input(char* info, int length, int upper, int show);
// The same editor for prompts of our own, which Esc leaves: false then, with
// `info` as it was.
bool input_or_esc(char* info, int length);

// The basic settings form; writes VORNEX.CFG. False when the file could not
// be written, which the form has shown the sysop already and noted in `state.changes_lost`.
bool setup();

// The conference table on VORNEX.DAT.
void configconf();
void get_desc(int rw);
void get_net(int rw);
void netconfig(char* net);
void paintmany(int fg, int bg, int col1);

// A stored text as the screen shows it, one cell a byte: a damaged file's
// control bytes (below 32, and 127) show as blanks.
std::string shown_text(std::string_view text);
// A message from column 1 of `row` in its colours, shown as the table shows a
// text, and the rest of the row cleared in light grey on black.
void message_row(int row, int fore, int back, std::string_view text);
// The same on row 21 of the table, taken away again after the next key.
void passing_message(int fore, int back, std::string_view text);
// After each key of the table: takes away a passing message that an earlier
// key left.
void end_passing_message();

// The writers' lock of the data files, for the form, the table and the box
// editor: taken, or busy and the sysop waited for it (the settings are then
// read again from the file); false when the sysop went back, nothing touched.
bool take_editor_lock();
void release_editor_lock();
// At the end of the run: that the last choice found the files busy and
// touched nothing, unless a later one got them.
void note_kept_out();

// The box editor and its preview; writes VORNEX.CFG on Esc.
void paintbox();
void showboxes();

}  // namespace vx::setup
