#include <algorithm>
#include <cstdlib>

#include "conference_table.h"
#include "console.h"
#include "setup.h"
#include "setup_state.h"

namespace vx::setup {

Range ask_range(const char* label) {
    char fconf[5] = "0";
    char tconf[5] = "0";
    color(light_grey, black);
    pc::cputs(label);
    input(fconf, sizeof fconf, 0, 0);
    color(light_grey, black);
    pc::cputs(" to Conf#");
    input(tconf, sizeof tconf, 0, 0);
    // Leading blanks, a sign and the digits up to the first other character; no digits is 0.
    return {static_cast<std::int32_t>(std::strtol(fconf, nullptr, 10)),
            static_cast<std::int32_t>(std::strtol(tconf, nullptr, 10))};
}

void change_range(Range range, const std::function<void(ConfigData&)>& change) {
    // No conference lies below 0; the first number past the last record ends the range.
    for (std::int32_t fl = std::max(range.first, 0); fl <= range.last; ++fl) {
        if (!read_record(fl)) break;
        change(data);
        write_record(fl);
    }
    pc::setcursortype(pc::CursorShape::hidden);
}

}  // namespace vx::setup
