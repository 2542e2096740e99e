#include <algorithm>
#include <cstdlib>
#include <string>

#include "conference_table.h"
#include "console.h"
#include "data_lock.h"
#include "setup.h"
#include "setup_state.h"

namespace vx::setup {

namespace {

// Four digits up to conference 9,999; a bigger BBS gets room for its last number.
int range_digits() {
    const std::int32_t last = record_count() - 1;
    return std::max(4, static_cast<int>(std::to_string(last).size()));
}

std::int32_t number_in(const std::string& field) {
    // Leading blanks, a sign and the digits up to the first other character; no digits is 0.
    return static_cast<std::int32_t>(std::strtol(field.c_str(), nullptr, 10));
}

}  // namespace

Range ask_range(const char* label) {
    const auto length = static_cast<std::size_t>(range_digits() + 1);
    std::string fconf(length, '\0');
    std::string tconf(length, '\0');
    fconf[0] = tconf[0] = '0';
    color(light_grey, black);
    pc::cputs(label);
    input(fconf.data(), static_cast<int>(length), 0, 0);
    color(light_grey, black);
    pc::cputs(" to Conf#");
    input(tconf.data(), static_cast<int>(length), 0, 0);
    return {number_in(fconf), number_in(tconf)};
}

void change_range(Range range, const std::function<void(ConfigData&)>& change) {
    // No conference lies below 0, nor past the last record.
    const std::int32_t first = std::max(range.first, 0);
    const std::int32_t last = std::min(range.last, record_count() - 1);
    if (first <= last) {
        // Each record's write takes the change lock again, at once while this holds it.
        const pc::ChangeLock whole(true, reader_patience);
        if (whole.refused)
            note_refused_write(whole.why, "the range of conferences " + std::to_string(first) + " to " + std::to_string(last));
        for (std::int32_t fl = first; !whole.refused && fl <= last && read_record(fl); ++fl) {
            change(state.data);
            write_record(fl);
        }
    }
    pc::setcursortype(pc::CursorShape::hidden);
}

}  // namespace vx::setup
