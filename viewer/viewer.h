#pragma once
// vornex-view: a display file as the BBS's callers see it.
#include <string>

namespace vx::view {

struct ViewOptions {
    bool no_pause = false;
    bool html = false;
    std::string file;    // "-" for standard input
    bool notes = false;  // the page keeps the notes on files not shown
    bool vt_wrap = false;  // a full row's line end leaves no empty line, as on xterm
};

// Reads the arguments. Returns -1 when the viewer is to run, else the exit
// status: 0 after --help or --version, 2 after a usage line on standard error.
int parse_view_arguments(int argc, char** argv, ViewOptions& options);

// Shows the file; 0, or 1 after a line on standard error.
int view_main(const ViewOptions& options);

// What the reader answers at a pause: any key goes on, q or Esc stops, and
// Ctrl-C ends the viewer as the interrupt it is.
enum class Answer { go_on, stop, interrupt };

// Shows `prompt` on the terminal and waits for a key. Without a terminal to
// ask, goes on.
Answer pause_for_key(const std::string& prompt);

// Reads one key as the keyboard reads keys: the whole of an escape sequence
// (an arrow key, say) is one key, a sequence no key sends is none, and Esc
// alone is one that nothing follows within the keyboard's wait. The bytes
// after the key are left unread.
Answer read_answer();

// Takes the terminal for the pauses; from now on every signal that ends the
// viewer (a Ctrl-C, SIGTERM, SIGHUP, SIGUSR1 and the rest) first gives the
// terminal back as it was, modes and colours, and a stop gives back the modes
// while the viewer is stopped. False without a terminal.
bool guard_terminal();

}  // namespace vx::view
