#pragma once
// The words shown instead of the PC screen while the terminal is smaller than
// it, laid out for the terminal as it is: however narrow or short, no line is
// longer than the terminal is wide and there are no more lines than rows.
#include <string>
#include <vector>

namespace pc {

// The lines of the notice for a terminal of `cols` x `rows`, top to bottom.
// The longest wording whose words all fit is used, its words wrapped to the
// width; a terminal too small for the shortest gets as much of it as fits.
std::vector<std::string> size_notice(int cols, int rows);

// `text` wrapped at blanks to lines of at most `width` characters; a word
// longer than the width is broken where the line ends.
std::vector<std::string> wrap_words(const std::string& text, int width);

}  // namespace pc
