#include "hangup_save.h"

#include <atomic>
#include <utility>

#include "run_state.h"

namespace pc {

namespace {

std::function<void()> current_save;
std::atomic<bool> save_set{false};
std::atomic<bool> saving{false};  // a hangup comes twice, from the shell and the kernel
std::atomic<int> waiting_signal{0};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

void set_save(std::function<void()> save) {
    current_save = std::move(save);
    save_set.store(static_cast<bool>(current_save));
}

}  // namespace

SaveOnHangup::SaveOnHangup(std::function<void()> save) : replaced(std::move(current_save)) {
    set_save(std::move(save));
}

SaveOnHangup::~SaveOnHangup() { set_save(std::move(replaced)); }

bool detail::hold_signal_for_save(int sig) {
    if (!save_set.load() && !saving.load()) return false;
    int none = 0;
    // A second one while the first waits changes nothing.
    waiting_signal.compare_exchange_strong(none, sig);
    return true;
}

bool detail::signal_waits_for_save() { return waiting_signal.load() != 0; }

void detail::run_save_before_end() {
    if (!save_set.load()) return;
    // Signals stay held until the save is done; saving is set first so that no
    // moment has neither.
    saving.store(true);
    save_set.store(false);
    // Taken out first: a read of a key inside the save ends the run at once.
    const std::function<void()> save = std::move(current_save);
    current_save = nullptr;
    save();
    saving.store(false);
}

int detail::signal_held_for_save() { return waiting_signal.load(); }

}  // namespace pc
