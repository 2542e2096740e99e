#pragma once
// The work of an open editor outlives a dropped session: while a save is set,
// a hangup or SIGTERM waits for the next key read, and there, as at the end
// of input, the save runs before the run ends.
#include <functional>

namespace pc {

// Sets `save` for as long as the guard lives; the one it replaces comes back after.
struct SaveOnHangup {
    explicit SaveOnHangup(std::function<void()> save);
    ~SaveOnHangup();
    SaveOnHangup(const SaveOnHangup&) = delete;
    SaveOnHangup& operator=(const SaveOnHangup&) = delete;
    std::function<void()> replaced;
};

}  // namespace pc
