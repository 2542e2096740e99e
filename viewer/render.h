#pragma once
// The two looks of a display file: a terminal's and a web page's.
#include <string>
#include <string_view>
#include <vector>

#include "display_screen.h"

namespace vx::view {

// ANSI/SGR text in UTF-8, one piece per pause: the caller is asked to go on
// between pieces. Paged, a clear clears the terminal; unpaged there are no
// pauses and a clear only ends the line, since nobody would see the page it wiped.
std::vector<std::string> render_ansi(const Document& doc, bool paged);

// A standalone page: one block per cleared screen, the colours of the PC
// palette, blinking by CSS, no script and nothing fetched from elsewhere.
std::string render_html(const Document& doc, std::string_view title);

}  // namespace vx::view
