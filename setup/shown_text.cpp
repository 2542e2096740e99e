#include <algorithm>

#include "setup.h"

namespace vx::setup {

std::string shown_text(std::string_view text) {
    // The console acts on some of these instead of showing them (the bell and
    // the cursor moves), and none of them is text a sysop could have typed.
    std::string shown(text);
    std::replace_if(shown.begin(), shown.end(), [](char c) { return static_cast<unsigned char>(c) < ' ' || c == '\x7f'; }, ' ');
    return shown;
}

}  // namespace vx::setup
