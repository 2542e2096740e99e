#include <algorithm>
#include <cctype>
#include <charconv>
#include <string>
#include <string_view>

#include "conference_table.h"
#include "console.h"
#include "setup.h"
#include "setup_state.h"
#include "speaker.h"

namespace vx::setup {

namespace {

// Room for a whole description, the longest text searched.
constexpr int find_length = sizeof(ConfigData::Descript);

bool holds(std::string_view text, std::string_view wanted) {
    const auto same = [](char a, char b) {
        // std::tolower is undefined for negative values other than EOF, which a plain char above
        // 127 can give.
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    };
    return std::search(text.begin(), text.end(), wanted.begin(), wanted.end(), same) != text.end();
}

bool matches(const ConfigData& record, std::string_view wanted) {
    return holds(text_of(record.ConfName), wanted) || holds(text_of(record.Descript), wanted) ||
           holds(text_of(record.NetId), wanted);
}

// The next record after `current` that holds the text, round past the end once; -1 for none.
// The current record is read as the screen shows it, from `data`, edits not
// yet saved and all; the others are as saved.
std::int32_t search(std::string_view wanted, std::int32_t current, std::int32_t count) {
    ConfigData record;
    for (std::int32_t step = 1; step <= count; ++step) {
        const std::int32_t number = (current + step) % count;
        const bool found =
            number == current ? matches(state.data, wanted) : peek_record(number, record) && matches(record, wanted);
        if (found) return number;
    }
    return -1;
}

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool all_digits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A number past the last record, however long, is the last record.
std::int32_t conference_numbered(std::string_view digits, std::int32_t count) {
    long long number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // On overflow from_chars leaves `number` at 0, so `error` needs its own test. With 10 records,
    // "12" gives 9.
    if (error != std::errc{} || number >= count) return count - 1;
    return static_cast<std::int32_t>(number);
}

std::string ask() {
    char wanted[find_length] = "";
    pc::gotoxy(1, 21);
    color(white, blue);
    pc::cputs(" Find Conference ");
    color(light_grey, black);
    pc::cputs("    Number or text:");
    const bool given = input_or_esc(wanted, find_length);
    pc::setcursortype(pc::CursorShape::hidden);
    // The row goes back to what the table shows there: nothing.
    pc::gotoxy(1, 21);
    color(light_grey, black);
    pc::clreol();
    return given ? std::string(trimmed(wanted)) : std::string();
}

}  // namespace

std::int32_t find_conference(std::int32_t current) {
    const std::string wanted = ask();
    const std::int32_t count = record_count();
    // Esc and a blank answer both arrive as an empty string and end here without the tone.
    if (wanted.empty() || count == 0) return -1;
    if (all_digits(wanted)) return conference_numbered(wanted, count);
    // -1 makes the first step land on record 0; anything lower would give a negative remainder.
    const std::int32_t found = search(wanted, std::max<std::int32_t>(current, -1), count);
    if (found < 0) pc::sound_tone(200, 100);
    return found;
}

}  // namespace vx::setup
