#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "size_notice.h"

namespace {

using Lines = std::vector<std::string>;

// Every notice fits its terminal: no line wider, no more lines than rows.
TEST(SizeNotice, FitsEveryTerminal) {
    for (int cols = 0; cols <= 100; ++cols) {
        for (int rows = 0; rows <= 30; ++rows) {
            const auto lines = pc::size_notice(cols, rows);
            EXPECT_LE(static_cast<int>(lines.size()), rows) << cols << " x " << rows;
            for (const auto& line : lines) {
                EXPECT_LE(static_cast<int>(line.size()), cols) << cols << " x " << rows;
            }
            if (cols > 0 && rows > 0) {
                EXPECT_FALSE(lines.empty()) << cols << " x " << rows;
            }
        }
    }
}

TEST(SizeNotice, LongestWordingThatFits) {
    const struct {
        int cols, rows;
        Lines lines;
    } cases[] = {
        {79, 25, {"This screen needs 80 x 25; the terminal is 79 x 25.", "Make it bigger, or press q or Esc to leave."}},
        {40, 10, {"This screen needs 80 x 25; the terminal", "is 40 x 10.", "Make it bigger, or press q or Esc to", "leave."}},
        // Too few rows for two paragraphs: one.
        {20, 5, {"This screen needs 80", "x 25; the terminal", "is 20 x 5. Make it", "bigger, or press q", "or Esc to leave."}},
        {30, 2, {"Needs 80 x 25. Make it bigger,", "or press q or Esc to leave."}},
        {12, 3, {"Needs 80 x", "25; q or Esc", "leaves."}},
        // Rows enough, but "terminal" would break: a wording whose words are whole.
        {7, 30, {"Needs", "80 x", "25.", "Make it", "bigger,", "or", "press q", "or Esc", "to", "leave."}},
        // Narrower than a word: the words broken, as much as fits.
        {4, 1, {"q or"}},
        {1, 1, {"q"}},
        {0, 10, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pc::size_notice(c.cols, c.rows), c.lines) << c.cols << " x " << c.rows;
    }
}

TEST(SizeNotice, WrapsAtBlanksAndBreaksLongWords) {
    EXPECT_EQ(pc::wrap_words("a bb ccc", 4), (Lines{"a bb", "ccc"}));
    EXPECT_EQ(pc::wrap_words("  a   b  ", 3), (Lines{"a b"}));
    EXPECT_EQ(pc::wrap_words("abcdefg h", 3), (Lines{"abc", "def", "g h"}));
    EXPECT_EQ(pc::wrap_words("abc", 0), Lines{});
}

}  // namespace
