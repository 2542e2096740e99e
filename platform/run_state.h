#pragma once
// State shared by the platform's own files; the programs never see it.
#include <signal.h>

#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "terminal.h"

namespace pc::detail {

enum class StdoutRoute { real, screen, bench };

struct RunState {
    StdoutRoute route = StdoutRoute::real;
    bool terminal = false;
    NoTerminal no_terminal = NoTerminal::not_in_foreground;  // why there is no terminal
    bool stdout_failed = false;
    bool stdout_closed = false;          // the caller closed it: whatever is written to it is lost
    bool stdout_terminal = false;        // standard output is a terminal that curses does not draw
    bool hold_output = false;            // standard output waits for the end: written only on failure
    std::string held_output;
    std::string program = "vornex";      // opens every standard-error line
    std::vector<std::string> failures;   // standard-error lines not written yet
    std::unordered_set<std::string> noted;  // every line noted, each said once
};

RunState& run_state();
// The lock of the screen model and the terminal, which the pacer shares.
std::unique_lock<std::mutex> hold_screen();
void start_pacer();
void stop_pacer();
// Called after every change of the screen, with the screen lock held; the
// pacer shows a frame now and then, the first one at once.
void screen_changed();

// Standard output as it leaves the program, held back under -q.
void write_stdout(std::string_view bytes);
// Code page 437 text for a terminal: glyphs for every byte but the line breaks.
std::string terminal_text(std::string_view cp437);

// Forgets the keys read from the terminal but not yet taken by the program.
void drop_typed_keys();
// How long a key's sequence waits for its next byte (25 ms); 0 for input that
// is all there before it is read, as a fuzz target's.
void set_sequence_wait(int ms);

// Input that has ended ends the run: the terminal restored, a line on
// standard error, exit status 1.
[[noreturn]] void end_run_without_input();

// A hangup or SIGTERM while an editor's save is set: held for the next key
// read (true), which then saves and ends the run by that signal.
bool hold_signal_for_save(int sig);
bool signal_waits_for_save();
int signal_held_for_save();
// A descriptor that turns readable when a signal needs the key reader:
// a held hangup or a resize, whichever thread the signal reached. The
// reader polls it beside the keys and drains it. -1 before the handlers.
int wake_fd();
void drain_wake();
// Runs the editor's save, once; nothing when none is set.
void run_save_before_end();
// Ends the process by `sig` as its handler would have: the child, the
// temporary files and the terminal seen to first, then `last_words`, when
// given, with the terminal the shell's again.
[[noreturn]] void end_by_signal(int sig, void (*last_words)() = nullptr);
// q or Esc at the notice of a terminal too small ends the run the same way,
// the editor's save first.
[[noreturn]] void end_run_at_size_notice();

// Removes the temporary file of every replacement in progress; async-signal-safe.
void remove_temporary_files();

// The handlers of a real run: every signal that ends the process gives the
// terminal back first. Signals ignored at the start stay ignored.
void install_signal_handlers();
// While a child program runs, Ctrl-C and Ctrl-\ are the child's alone, as under system().
struct ChildSignals {
    struct sigaction interrupt {}, quit {};
};
ChildSignals hand_interrupts_to_child();
void take_interrupts_back(const ChildSignals& saved);
// The signals that a child program starts with at their default action.
sigset_t child_default_signals();
// The child program that a signal ending this one also ends (0: none).
void note_running_child(pid_t child);

}  // namespace pc::detail
