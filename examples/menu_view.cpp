// Prints a menu display file on a UTF-8 terminal: code page 437 to UTF-8 and
// the "@X" colour codes as the terminal's colours; other codes stay as text.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "colour_code.h"
#include "cp437.h"

namespace {

// The PC palette has blue as 1 and red as 4, ANSI the reverse, so the two bits change places: 1
// becomes 4, 3 becomes 6, 2 stays.
constexpr int ansi_of_pc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

std::string sgr(std::uint8_t attr) {
    const int fg = attr & 15;
    const int bg = (attr >> 4) & 7;
    // Attribute 1E gives foreground 14, so 90 + 3 = 93, and background 1, so 44. The leading 0
    // clears a blink left by an earlier code.
    std::string code = "\x1b[0;" + std::to_string((fg >= 8 ? 90 : 30) + ansi_of_pc[fg & 7]) + ";" +
                       std::to_string(40 + ansi_of_pc[bg]);
    if (attr & 0x80) code += ";5";
    return code + "m";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: menu-view FILE\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "menu-view: cannot open %s\n", argv[1]);
        return 1;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "@X") == 0 && i + 4 <= text.size()) {
            vx::ColourCode code = {'@', 'X', text[i + 2], text[i + 3], '\0'};
            if (auto attr = vx::code_attribute(code)) {
                out += sgr(*attr);
                // With the loop's own step this passes the four characters of the code. A code
                // that does not parse falls through and is printed.
                i += 3;
                continue;
            }
        }
        if (text[i] == '\r') continue;
        // Colours are reset before the line feed so that a background does not run on into the
        // next line.
        if (text[i] == '\n') out += "\x1b[0m";
        out += pc::cp437_to_utf8(text.substr(i, 1), false);
    }
    out += "\x1b[0m";
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
