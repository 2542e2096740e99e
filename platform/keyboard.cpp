#include "keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <deque>
#include <string>

#include "console.h"
#include "devices.h"
#include "key_decoder.h"
#include "key_terminal.h"
#include "run_state.h"
#include "terminal.h"

namespace pc {

namespace {

// Long enough for the rest of a sequence to arrive, short enough that Esc feels instant.
int sequence_wait_ms = 25;

std::deque<int> pending;  // PC bytes decoded but not read yet
std::string raw;          // terminal bytes not decoded yet
// A mouse event's place among the pending bytes, told apart from any key byte.
constexpr int mouse_marker = 0x100 + scan_code(Key::mouse);
std::deque<MouseEvent> pending_mouse;
std::optional<MouseEvent> mouse_now;  // the event of the key just read

constexpr int resized = -3;

int next_raw_byte(int timeout_ms) {
    if (detail::signal_waits_for_save()) return -2;
    if (detail::run_state().terminal) return terminal::read_byte(timeout_ms);
    // Without a screen the keys come from the key terminal or standard input, if anything.
    const int input = key_terminal::input_fd();
    for (;;) {
        pollfd waiting[2] = {{input, POLLIN, 0}, {detail::wake_fd(), POLLIN, 0}};
        const int ready = poll(waiting, 2, timeout_ms);
        if (ready == 0) return -1;
        if (waiting[1].revents != 0) detail::drain_wake();
        if (detail::signal_waits_for_save()) return -2;
        if (ready < 0 && errno == EINTR) continue;
        if (ready > 0 && waiting[0].revents == 0) continue;
        unsigned char byte = 0;
        const ssize_t got = ::read(input, &byte, 1);
        if (got == 1) return byte;
        if (got < 0 && errno == EINTR) continue;
        return -2;
    }
}

// q, or an Esc that no other byte follows at once as in a key's sequence.
bool leaves_size_notice(int byte) {
    if (byte == 'q' || byte == 'Q') return true;
    if (byte != esc_key) return false;
    // Another key's sequence is dropped whole, as the decoder reads it, so
    // that its last letter (F2 is ESC O Q) is never taken for a q.
    std::string sequence(1, static_cast<char>(esc_key));
    for (;;) {
        const int next = next_raw_byte(sequence_wait_ms);
        if (next < 0) return next == -1 && sequence.size() == 1;
        sequence += static_cast<char>(next);
        if (decode_key(sequence, false).consumed != 0) return false;
    }
}

// The first byte of the next key; keys typed while the terminal is too small
// for the screen are not taken, the program waits for a resize instead, or
// leaves by q or Esc.
int first_byte() {
    for (;;) {
        bool too_small = false;
        if (detail::run_state().terminal) {
            const auto lock = detail::hold_screen();
            too_small = !terminal::big_enough();
        }
        if (too_small) show_screen();
        const int byte = next_raw_byte(-1);
        if (byte == resized) show_screen();
        if (too_small && leaves_size_notice(byte)) detail::end_run_at_size_notice();
        if (byte == resized || (too_small && byte >= 0)) continue;
        return byte;
    }
}

// Decodes the key at the front of `raw`, which is not empty, into `pending`,
// waiting a moment for the rest of a sequence. Some keys put nothing there:
// a mouse report not asked for, a release, a key the PC has no code for.
void decode_one(bool unnamed_keys) {
    DecodedKey key = decode_key(raw, false);
    while (key.consumed == 0) {
        const int byte = next_raw_byte(sequence_wait_ms);
        if (byte == resized) {
            show_screen();
            continue;
        }
        if (byte < 0) {
            key = decode_key(raw, true);
            break;
        }
        raw += static_cast<char>(byte);
        key = decode_key(raw, false);
    }
    raw.erase(0, key.consumed);
    if (key.unnamed && unnamed_keys) pending.push_back(0);
    // A click under --no-mouse, sent by a terminal still in another program's mouse mode, is dropped.
    if (key.mouse && !terminal::mouse_reported()) return;
    for (std::size_t i = 0; i < key.count; ++i) pending.push_back(key.codes[i]);
    if (key.mouse) {
        pending.back() = mouse_marker;
        pending_mouse.push_back(*key.mouse);
    }
}

// False when the input has ended before a key came. With `unnamed_keys`, a
// key the PC has no code for counts, as 0 alone.
bool decode_more(bool unnamed_keys = false) {
    while (pending.empty()) {
        if (raw.empty()) {
            const int byte = first_byte();
            if (byte < 0) return false;
            raw += static_cast<char>(byte);
        }
        decode_one(unnamed_keys);
    }
    return true;
}

}  // namespace

void detail::drop_typed_keys() {
    pending.clear();
    pending_mouse.clear();
    raw.clear();
}

void detail::set_sequence_wait(int ms) { sequence_wait_ms = ms; }

std::optional<MouseEvent> mouse_event() { return mouse_now; }

int read_key() {
    if (const BenchCalls* bench = devices().bench) return bench->read_key(mouse_now);
    show_screen();
    if (!decode_more()) detail::end_run_without_input();
    int key = pending.front();
    pending.pop_front();
    mouse_now.reset();
    if (key == mouse_marker) {
        mouse_now = pending_mouse.front();
        pending_mouse.pop_front();
        key = scan_code(Key::mouse);
    }
    return key;
}

bool key_ready(int timeout_ms) {
    if (const BenchCalls* bench = devices().bench) return bench->key_ready();
    if (!pending.empty()) return true;
    show_screen();
    // Input that makes no key (a mouse release, Ctrl-Up) is no key ready: the
    // read after would wait for the next one. The wait goes on for the time left.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (pending.empty()) {
        if (raw.empty()) {
            int left = timeout_ms;
            if (timeout_ms > 0) {
                const auto now = std::chrono::steady_clock::now();
                left = now >= deadline ? 0
                                       : static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count());
            }
            const int byte = next_raw_byte(left);
            if (byte == -2) detail::end_run_without_input();
            if (byte == resized) show_screen();
            if (byte < 0) return false;
            raw += static_cast<char>(byte);
        }
        decode_one(false);
    }
    return true;
}

int read_one_key() {
    if (!decode_more(true)) return -1;
    const int key = pending.front();
    detail::drop_typed_keys();
    return key;
}

int read_key_echo() {
    const int key = read_key();
    if (key >= 32 && key != 127 && !mouse_now) cputs(std::string(1, static_cast<char>(key)));
    return key;
}

}  // namespace pc
