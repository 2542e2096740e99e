#include <algorithm>

#include "setup.h"

namespace vx::setup {

std::string shown_text(std::string_view text) {
    // The console acts on these instead of showing them: the bell and the cursor moves.
    std::string shown(text);
    std::replace_if(shown.begin(), shown.end(), [](char c) { return c == '\a' || c == '\b' || c == '\n' || c == '\r'; }, ' ');
    return shown;
}

}  // namespace vx::setup
