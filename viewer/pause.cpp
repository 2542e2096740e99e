// The pause at "@MORE@": one key from the terminal, without echo, read as
// every program here reads its keys.
#include <cstdio>
#include <string>

#include "key_terminal.h"
#include "keyboard.h"
#include "viewer.h"

namespace vx::view {

namespace {

constexpr int ctrl_c = 3;
// Save the cursor, show the prompt; then back to the saved place and wipe it.
constexpr const char* save_cursor = "\x1b" "7";
constexpr const char* restore_and_erase = "\x1b" "8\x1b[0m\x1b[K";

void show_prompt(const std::string& shown) {
    std::fputs(shown.c_str(), stdout);
    std::fflush(stdout);
}

}  // namespace

Answer read_answer() {
    switch (pc::read_one_key()) {
        case ctrl_c: return Answer::interrupt;
        case 'q':
        case 'Q':
        case pc::esc_key: return Answer::stop;
        default: return Answer::go_on;  // an extended key, any other, or input that ended
    }
}

bool guard_terminal() { return pc::key_terminal::open(); }

// The prompt shows once the keys typed before it are dropped, so that a key
// typed as soon as it shows is the answer.
Answer pause_for_key(const std::string& prompt) {
    if (!pc::key_terminal::open()) return Answer::go_on;
    // Drawn again where the cursor is after a stop and fg, and wiped from there.
    const std::string shown = save_cursor + prompt;
    const bool is_raw = pc::key_terminal::raw(shown);
    show_prompt(shown);
    const Answer answer = is_raw ? read_answer() : Answer::go_on;
    // Whatever else was typed must not answer the next pause.
    pc::key_terminal::cooked();
    std::fputs(restore_and_erase, stdout);
    return answer;
}

}  // namespace vx::view
