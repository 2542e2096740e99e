#pragma once
// Start and end of a program's run on this PC, and the test bench that
// replaces the terminal, the keyboard, the clock and the speaker.
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "clock.h"

namespace pc {

// Takes the terminal when there is one; without one the run goes on headless.
void start_program();
// Restores the terminal, checks standard output; returns the exit status to use.
int end_program(int status);

struct Tone {
    int hz;
    int ms;
    bool operator==(const Tone&) const = default;
};

// What a test sets up and reads back instead of the real devices.
struct TestBench {
    std::string stdout_text;          // what went to standard output
    std::vector<Tone> tones;          // every tone sounded
    std::deque<int> keys;             // PC key bytes still to be read
    std::optional<DateTime> clock;    // the time the clock tells
    std::vector<std::string> children;  // programs started
    int child_status = 0;             // what every child returns
};

// Headless run with a fresh screen and bench; the bench lives until the next call.
TestBench& start_test();
// The bench of the current test run, or nullptr in a real run.
TestBench* test_bench();
// Back to a real headless run, for tests of the real devices.
void stop_test();

}  // namespace pc
