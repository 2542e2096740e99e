#pragma once
// Start and end of a program's run on this PC, and the test bench that
// replaces the terminal, the keyboard, the clock and the speaker.
#include <cstdint>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "clock.h"
#include "key_decoder.h"
#include "screen.h"

namespace pc {

// An interactive program needs the screen to take keys and waits for a
// terminal big enough; a batch program runs on without the terminal instead,
// so that its messages reach standard output as text.
enum class ProgramKind { interactive, batch };

// Takes the terminal when there is one; without one the run goes on headless.
// `name` opens every line the program writes to standard error.
void start_program(std::string_view name, ProgramKind kind = ProgramKind::interactive);
// Before start_program: the program takes mouse clicks and the wheel where
// the terminal reports them. Off by default, and for --no-mouse.
void want_mouse(bool wanted);
// For -q: what goes to standard output without the terminal is written only
// when the run fails, so that a nightly job reports only trouble.
void write_output_only_on_failure();
// Restores the terminal, writes the noted failures to standard error and
// checks standard output; returns the exit status to use.
int end_program(int status);
// Whether the run has a terminal to show the screen and take keys.
bool has_terminal();
// Why the run has no terminal; `none` when it has one.
enum class NoTerminal {
    none,
    not_in_foreground,  // no controlling terminal, or one this process has in the background
    type_unset,         // TERM is not set, or empty
    type_unknown,       // no description of TERM on this machine
    type_unusable,      // a description that cannot place the cursor, such as "dumb"
    too_small,          // a batch program does not take a terminal smaller than the PC screen
};
NoTerminal why_no_terminal();
// The terminal type the run was given (TERM), for messages.
std::string terminal_type();
// Notes a line for standard error ("name: text"); it is written once the
// screen is released, so it never lands on the PC screen. Control bytes, C1
// controls and bytes that are not UTF-8 are noted as "\x1b", so that no name
// from the data reaches a terminal as a control sequence.
void note_failure(std::string_view text);

struct Tone {
    int hz;
    int ms;
    bool operator==(const Tone&) const = default;
};

// One byte of a key script and the name of the key it belongs to.
struct ScriptByte {
    int byte;
    std::string key;
    std::optional<MouseEvent> mouse = {};  // on the byte after the 0 of a mouse event
};

// The screen as it was when the program asked for a key, and that key.
struct KeyRead {
    std::string key;
    Screen screen;
};

// Thrown by a key read on the bench when the script has no key left.
struct ScriptEnded : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What a test sets up and reads back instead of the real devices.
struct TestBench {
    std::string stdout_text;          // what went to standard output
    std::vector<Tone> tones;          // every tone sounded
    std::deque<ScriptByte> keys;      // key bytes still to be read
    std::vector<KeyRead> reads;       // one per key byte read, in order
    // For scripts of thousands of keys: only the last this many reads are kept.
    std::size_t reads_kept = SIZE_MAX;
    std::size_t reads_dropped = 0;
    std::optional<DateTime> clock;    // the time the clock tells
    std::vector<std::string> children;  // programs started
    int child_status = 0;             // what every child returns
    std::vector<std::string> failures;  // lines noted for standard error

    // Queues keys by name, separated by blanks: F1-F9, Home, End, Up, Down,
    // Left, Right, PgUp, PgDn, Ins, Del, Enter, Esc, Backspace, Tab, Space,
    // or a single character. An unknown name throws std::invalid_argument.
    void press(std::string_view names);
    void press(Key key);
    // Queues a mouse event as the terminal reports it: 0, then Key::mouse.
    void mouse(MouseEvent event);
    // Queues a text as typed characters (code page 437 bytes).
    void type(std::string_view text);
    // "key 3 of 5 (F2)": where the script stands, for failure messages.
    std::string position() const;
};

// Headless run with a fresh screen and bench; the bench lives until the next call.
// `program` opens the lines noted for standard error, as start_program's name.
TestBench& start_test(std::string_view program = "vornex");
// The bench of the current test run, or nullptr in a real run.
TestBench* test_bench();
// Back to a real headless run, for tests of the real devices.
void stop_test();

}  // namespace pc
