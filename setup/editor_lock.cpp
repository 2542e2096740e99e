#include <algorithm>
#include <optional>
#include <string>

#include "colour.h"
#include "colour_code.h"
#include "console.h"
#include "data_lock.h"
#include "keyboard.h"
#include "session.h"
#include "setup.h"
#include "setup_state.h"
#include "speaker.h"

namespace vx::setup {

namespace {

constexpr int poll_ms = 250;

// One key, an extended one as a whole; its first byte.
int whole_key() {
    const int key = pc::read_key();
    if (key == 0) pc::read_key();
    return key;
}

void cannot_lock(const std::string& why) {
    pc::note_failure(why);
    state.lock_failed = true;
    message_row(21, white, red, " Can't lock: VORNEX.LCK  Nothing is changed.  Press a key. ");
    pc::sound_tone(200, 100);
    whole_key();
}

// A prompt of row 22: its text, and at the right what Esc does; on a first
// run there is no menu to go back to.
void prompt_row(const std::string& text) {
    const std::string escape = state.first_run ? "ESC=Quit  " : "ESC=Go back  ";
    message_row(22, white, blue, text + std::string(65 - text.size() - escape.size(), ' ') + escape);
}

void went_back(const pc::LockHolder& holder) { state.kept_out = pc::busy_line(holder) + "; nothing was changed"; }

void show_holder(const pc::LockHolder& holder) { message_row(21, white, red, " " + pc::busy_line(holder) + " "); }

// Tries the lock until it is free, naming whoever holds it now: a first
// run's scan holds it between two turns of its setup. False when the sysop
// goes back first.
bool wait_for_lock(pc::LockHolder shown) {
    prompt_row("  Waiting for it to end...");
    for (;;) {
        pc::LockHolder holder;
        std::string why;
        const pc::LockState lock = pc::take_writer_lock(holder, why);
        if (lock == pc::LockState::taken) return true;
        if (lock == pc::LockState::failed) {
            cannot_lock(why);
            return false;
        }
        if (holder != shown) show_holder(shown = holder);
        if (pc::key_ready(poll_ms) && whole_key() == pc::esc_key) {
            went_back(holder);
            return false;
        }
    }
}

// The files are someone else's: who has them, and the sysop's choice.
bool busy(const pc::LockHolder& holder) {
    show_holder(holder);
    prompt_row("  W=Wait until they are free");
    pc::sound_tone(200, 100);
    for (;;) {
        const int key = whole_key();
        if (key == 'w' || key == 'W') return wait_for_lock(holder);
        if (key == pc::esc_key) break;
    }
    went_back(holder);
    return false;
}

std::optional<std::string> settings_on_disk(bool end_run_on_failure) {
    if (!pc::dos_open(state.config_i, "VORNEX.CFG", pc::OpenMode::read, false, pc::Trust::chooses_paths)) return std::nullopt;  // none yet on a first run
    std::string bytes(sizeof(ConfigFile), '\0');
    std::size_t got = 0;
    if (end_run_on_failure) {
        got = read_or_end_run(state.config_i, "VORNEX.CFG", bytes.data(), bytes.size());
    } else {
        const pc::ReadResult read = pc::dos_read(state.config_i, bytes.data(), bytes.size());
        if (read.failed()) bytes.clear();
        got = read.num_bytes;
    }
    pc::dos_close(state.config_i);
    if (bytes.empty()) return std::nullopt;
    bytes.resize(got);
    return bytes;
}

// An editor starts from the settings as another run may have saved them
// meanwhile; when no one else has, the ones in memory stand, unsaved ones too.
void take_settings_written_elsewhere() {
    const std::optional<std::string> now = settings_on_disk(true);
    if (!now || (state.left_as && *state.left_as == *now)) return;
    // A short file fills the leading fields, as at the start.
    std::copy(now->begin(), now->end(), reinterpret_cast<char*>(&state.config));
}

}  // namespace

bool take_editor_lock() {
    const bool fresh = !pc::writer_lock_held();
    pc::LockHolder holder;
    std::string why;
    const pc::LockState lock = pc::take_writer_lock(holder, why);
    if (lock == pc::LockState::failed) {
        cannot_lock(why);
        return false;
    }
    if (lock == pc::LockState::busy && !busy(holder)) return false;
    state.kept_out.reset();
    if (fresh) take_settings_written_elsewhere();
    return true;
}

void note_kept_out() {
    if (state.kept_out) pc::note_failure(*state.kept_out);
    state.kept_out.reset();
}

void release_editor_lock() {
    state.left_as = settings_on_disk(false);
    pc::release_writer_lock();
}

}  // namespace vx::setup
