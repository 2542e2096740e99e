#pragma once
// The test bench: a headless run whose terminal, keyboard, clock, speaker,
// child programs and standard streams are a script and a record. It stands in
// through the devices (devices.h) and is no part of any program.
#include <cstdint>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "clock.h"
#include "keyboard.h"
#include "screen.h"

namespace pc {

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
// Ends a run on the bench and lets go of everything it kept: the bench's
// records, the run's lines, the folders and drives it looked up and the
// lock file. A fuzz target calls it after each input, so that an input
// frees all it allocated and libFuzzer has no leak to look for.
void end_test();

}  // namespace pc
