#pragma once
// The texts of the menu's title box that are made at each drawing, shared by
// the menu and the setup program's preview of it.
#include <string>
#include <string_view>

#include "clock.h"

namespace vx {

// What a piece of the title box shows: its own text, or a text made from it.
enum class Fill { text, date, time, bbs_name };

// The name in the 77 columns between the bars; an even length gets the extra space on the right.
std::string centred_name(std::string_view name);

// The piece's text in code page 437: `utf8` itself, the date (month, day,
// year of the century) or the time formatted into it, or `bbs_name` centred.
std::string fill_text(Fill fill, const char* utf8, const pc::DateTime& now, std::string_view bbs_name);

}  // namespace vx
