/*
 * Builds the lines that tell of a terminal too small, fitted to its columns and rows. size_notice
 * tries the wordings from longest to shortest, wraps each and takes the first that fits the height
 * with no word split. When none does, the last wording is cut to the rows there are.
 */
#include "size_notice.h"

#include <algorithm>
#include <cstddef>
#include <sstream>

namespace pc {

namespace {

// The paragraphs of one wording of the notice.
using Wording = std::vector<std::string>;

// From the most said to the least, so that a small terminal still learns how
// to leave before it learns its own size.
std::vector<Wording> wordings(int cols, int rows) {
    const std::string size = "the terminal is " + std::to_string(cols) + " x " + std::to_string(rows) + ".";
    const std::string needs = "This screen needs 80 x 25; " + size;
    const std::string leave = "Make it bigger, or press q or Esc to leave.";
    return {
        {{needs, leave}},
        {{needs + " " + leave}},
        {{"Needs 80 x 25. Make it bigger, or press q or Esc to leave."}},
        {{"Needs 80 x 25; q or Esc leaves."}},
        {{"q or Esc leaves"}},
    };
}

// wrap_words splits a word wider than the line, so a line count alone would accept a wording with
// broken words.
bool words_fit(const std::vector<std::string>& paragraphs, int width) {
    for (const auto& paragraph : paragraphs) {
        std::istringstream words(paragraph);
        for (std::string word; words >> word;)
            if (static_cast<int>(word.size()) > width) return false;
    }
    return true;
}

std::vector<std::string> lines_of(const Wording& wording, int width) {
    std::vector<std::string> lines;
    for (const auto& paragraph : wording) {
        auto wrapped = wrap_words(paragraph, width);
        lines.insert(lines.end(), wrapped.begin(), wrapped.end());
    }
    return lines;
}

}  // namespace

std::vector<std::string> wrap_words(const std::string& text, int width) {
    std::vector<std::string> lines;
    // A limit of 0 would keep the splitting loop below from ever ending, since it would erase
    // nothing.
    if (width <= 0) return lines;
    const auto limit = static_cast<std::size_t>(width);
    std::istringstream words(text);
    std::string line;
    for (std::string word; words >> word;) {
        // The 1 is the joining space: at width 10, "press q" and "or" make 7 + 1 + 2 = 10 and
        // still share a line.
        if (!line.empty() && line.size() + 1 + word.size() <= limit) {
            line += ' ' + word;
            continue;
        }
        if (!line.empty()) lines.push_back(line);
        line.clear();
        // The rest, never empty, starts the next line, where later words may join it: at width 5,
        // "leaves" gives "leave" and goes on with "s".
        for (; word.size() > limit; word.erase(0, limit)) lines.push_back(word.substr(0, limit));
        line = word;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

std::vector<std::string> size_notice(int cols, int rows) {
    if (cols <= 0 || rows <= 0) return {};
    const auto choices = wordings(cols, rows);
    for (const auto& wording : choices) {
        auto lines = lines_of(wording, cols);
        if (words_fit(wording, cols) && static_cast<int>(lines.size()) <= rows) return lines;
    }
    auto lines = lines_of(choices.back(), cols);
    // The smaller count keeps resize from adding empty lines. At 5 x 2, "q or", "Esc", "leave",
    // "s" is cut to the first two.
    lines.resize(std::min(lines.size(), static_cast<std::size_t>(rows)));
    return lines;
}

}  // namespace pc
