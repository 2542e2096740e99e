// Reads `tmux capture-pane -p -e` from standard input and prints the colour of
// one cell as "foreground background blink character" in ANSI colour numbers
// (default colours count as 7 on 0), for the real-terminal test.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The default values are the state after a reset: code 0 assigns a fresh Pen, so changing them
// changes what a reset means.
struct Pen {
    int fg = 7, bg = 0;
    bool blink = false;
};

// Carries out one colour sequence on the pen, taking its codes from left to right. Codes without a
// branch, such as bold, leave the pen as it is.
void apply(Pen& pen, const std::string& params) {
    std::vector<int> codes;
    std::stringstream in(params);
    for (std::string part; std::getline(in, part, ';');) codes.push_back(part.empty() ? 0 : std::atoi(part.c_str()));
    // A bare "\x1b[m" yields no parts at all, and it means a reset just as 0 does.
    if (codes.empty()) codes.push_back(0);
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const int c = codes[i];
        if (c == 0) pen = Pen{};
        else if (c == 5) pen.blink = true;
        else if (c == 25) pen.blink = false;
        else if (c >= 30 && c <= 37) pen.fg = c - 30;
        else if (c >= 90 && c <= 97) pen.fg = c - 90 + 8;
        else if (c == 39) pen.fg = 7;
        else if (c >= 40 && c <= 47) pen.bg = c - 40;
        else if (c >= 100 && c <= 107) pen.bg = c - 100 + 8;
        else if (c == 49) pen.bg = 0;
        else if ((c == 38 || c == 48) && i + 2 < codes.size() && codes[i + 1] == 5) {
            (c == 38 ? pen.fg : pen.bg) = codes[i + 2];
            // Steps over the 5 and the colour number, so that the 5 of "38;5;4" is not taken for
            // blink.
            i += 2;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: cell-colours ROW COL < capture\n");
        return 2;
    }
    const int want_row = std::atoi(argv[1]);
    const int want_col = std::atoi(argv[2]);
    // The pen outlives the row, since a colour may be set on an earlier line than the wanted one.
    // That is why the rows before it are parsed too.
    Pen pen;
    std::string line;
    for (int row = 1; std::getline(std::cin, line); ++row) {
        int col = 0;
        for (std::size_t i = 0; i < line.size();) {
            if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
                const std::size_t end = line.find('m', i);
                if (end == std::string::npos) break;
                apply(pen, line.substr(i + 2, end - i - 2));
                i = end + 1;
                continue;
            }
            std::size_t length = 1;
            // The lead byte gives the length in UTF-8, so a box character of three bytes counts as
            // one column.
            const auto lead = static_cast<unsigned char>(line[i]);
            if (lead >= 0xF0) length = 4;
            else if (lead >= 0xE0) length = 3;
            else if (lead >= 0xC0) length = 2;
            ++col;
            if (row == want_row && col == want_col) {
                std::cout << pen.fg << ' ' << pen.bg << ' ' << (pen.blink ? 1 : 0) << ' ' << line.substr(i, length) << '\n';
                return 0;
            }
            i += length;
        }
    }
    // Reached when the cell lies outside the capture, as with row 0.
    std::cout << "none\n";
    return 1;
}
