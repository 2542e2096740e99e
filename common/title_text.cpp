/*
 * Makes the title box's changing texts: date and time through a format, the name by centring,
 * fixed text by conversion alone.
 */
#include "title_text.h"

#include "console.h"
#include "cp437.h"

namespace vx {

std::string centred_name(std::string_view name) {
    // 20 characters get 28 blanks before and 29 after; past 77 the unsigned counts would wrap.
    const std::size_t half = name.size() / 2;
    std::string line(38 - half, ' ');
    line += name;
    line.append(39 - name.size() + half, ' ');
    return line;
}

std::string fill_text(Fill fill, const char* utf8, const pc::DateTime& now, std::string_view bbs_name) {
    switch (fill) {
    case Fill::date: return pc::format_text(utf8, now.month, now.day, now.year % 100);
    case Fill::time: return pc::format_text(utf8, now.hour, now.minute, now.second);
    case Fill::bbs_name: return centred_name(bbs_name);
    case Fill::text: break;
    }
    return pc::utf8_to_cp437(utf8);
}

}  // namespace vx
