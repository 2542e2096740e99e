/*
 * Turns a stream of terminal bytes into a grid of coloured cells, then prices the difference
 * between two such grids. Bytes enter through feed and pass one at a time through a state machine
 * kept in the object, so a sequence cut between two reads resumes with the next call. Printable
 * text ends in put, which stores a glyph with the current pen; controls move the cursor, change
 * the pen or clear the grid. A Screen copied before more bytes are fed serves as the earlier side
 * for changed_cell_floor.
 */
#pragma once
// A small model of an xterm-like terminal, enough to follow what the
// presenter sends: text as UTF-8, cursor moves, colour controls and clears;
// modes, cursor styles and character sets are read past. What it cannot
// follow it counts, so a measurement built on it can say it is unsure.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vt {

// Bold stays a flag of its own and is not folded into colours 8-15, so bold 4 and plain 12 compare
// as different pens.
struct Pen {
    int fg = -1, bg = -1;  // ANSI colour numbers 0-15, -1 for the terminal's own
    bool bold = false, blink = false, reverse = false;
    bool operator==(const Pen&) const = default;
};

struct Cell {
    char32_t glyph = U' ';
    Pen pen{};
    bool operator==(const Cell&) const = default;
};

class Screen {
public:
    // Both sizes must be at least 1: the clamps and put rely on a last row and a last column.
    // Cells lie row by row.
    Screen(int rows, int cols) : rows_(rows), cols_(cols), cells_(static_cast<std::size_t>(rows * cols)) {}

    int rows() const { return rows_; }
    int cols() const { return cols_; }
    // Row and column count from 0 and are not checked against the size.
    const Cell& at(int row, int col) const { return cells_[static_cast<std::size_t>(row * cols_ + col)]; }
    int row() const { return row_; }
    int col() const { return col_; }
    int unknown() const { return unknown_; }  // controls it did not follow

    void feed(std::string_view bytes) {
        for (const char c : bytes) feed_byte(static_cast<unsigned char>(c));
    }

private:
    enum class State { text, escape, csi, skip_one, string };

    void feed_byte(unsigned char b) {
        switch (state_) {
        case State::text: return text(b);
        case State::escape: return escape(b);
        case State::csi: return csi(b);
        case State::skip_one: state_ = State::text; return;
        case State::string:  // an OSC or DCS, to BEL or ST
            // ST is the pair ESC and backslash, so the previous byte is remembered, also across
            // calls of feed. After either ending last_ holds BEL or a backslash, so a later string
            // that opens with a backslash is not cut short.
            if (b == 7 || (b == '\\' && last_ == 0x1b)) state_ = State::text;
            last_ = b;
            return;
        }
    }

    void text(unsigned char b) {
        if (pending_utf8_ > 0) {
            // Each continuation byte adds six bits. For E2 94 80 the code goes from 2 to 0x94 to
            // 0x2500, and only then is one glyph put.
            if ((b & 0xC0) == 0x80) {
                code_ = code_ << 6 | (b & 0x3F);
                if (--pending_utf8_ == 0) put(code_);
                return;
            }
            // A sequence broken off counts once, and the byte that broke it is then handled
            // afresh, so an ESC here still opens a control.
            pending_utf8_ = 0;
            ++unknown_;
        }
        if (b >= 0xF0) return start_utf8(b & 0x07, 3);
        if (b >= 0xE0) return start_utf8(b & 0x0F, 2);
        if (b >= 0xC0) return start_utf8(b & 0x1F, 1);
        if (b >= 0x80) {
            ++unknown_;
            return;
        }
        switch (b) {
        case 0x1b: state_ = State::escape; return;
        case '\r': col_ = 0; wrap_ = false; return;
        // A line feed keeps the column; on the last row the cursor stays put and the cells do not
        // move.
        case '\n': row_ = std::min(row_ + 1, rows_ - 1); wrap_ = false; return;
        case '\b': col_ = std::max(col_ - 1, 0); wrap_ = false; return;
        case 7: case 0x0e: case 0x0f: return;
        default:
            if (b < 0x20 || b == 0x7f) {
                ++unknown_;
                return;
            }
            put(b);
        }
    }

    void start_utf8(char32_t bits, int more) {
        code_ = bits;
        pending_utf8_ = more;
    }

    void put(char32_t glyph) {
        // The wrap is deferred: at 80 columns a glyph in column 79 leaves the cursor there, and
        // only the next glyph moves to column 0 of the row below. A carriage return in between
        // cancels that.
        if (wrap_) {
            col_ = 0;
            row_ = std::min(row_ + 1, rows_ - 1);
            wrap_ = false;
        }
        cells_[static_cast<std::size_t>(row_ * cols_ + col_)] = {glyph, pen_};
        if (col_ + 1 < cols_)
            ++col_;
        else
            wrap_ = true;
    }

    void escape(unsigned char b) {
        state_ = State::text;
        if (b == '[') {
            state_ = State::csi;
            params_.clear();
        } else if (b == '(' || b == ')') {
            state_ = State::skip_one;
        } else if (b == ']' || b == 'P') {
            state_ = State::string;
        } else if (b != '=' && b != '>' && b != '7' && b != '8') {
            ++unknown_;
        }
    }

    void csi(unsigned char b) {
        // Parameters gather until the first byte outside 0x20-0x3F, which names the control.
        if (b >= 0x20 && b < 0x40) {
            params_ += static_cast<char>(b);
            return;
        }
        state_ = State::text;
        // This return must come before the parsing, since std::stoi throws on a part that begins
        // with '?'.
        if (!params_.empty() && (params_[0] == '?' || params_.back() == ' ')) return;  // modes, cursor style
        std::vector<int> n;
        std::size_t start = 0;
        for (;;) {
            const std::size_t end = params_.find(';', start);
            const std::string part = params_.substr(start, end == std::string::npos ? std::string::npos : end - start);
            // An empty part becomes -1, which arg replaces with the control's default: ";5H" goes
            // to row 0, column 4. No parameters at all still give one entry, so a bare "m" reaches
            // sgr and resets the pen.
            n.push_back(part.empty() ? -1 : std::stoi(part));
            if (end == std::string::npos) break;
            start = end + 1;
        }
        const auto arg = [&n](std::size_t i, int otherwise) { return i < n.size() && n[i] >= 0 ? n[i] : otherwise; };
        wrap_ = false;
        switch (b) {
        case 'H': case 'f':
            row_ = std::clamp(arg(0, 1) - 1, 0, rows_ - 1);
            col_ = std::clamp(arg(1, 1) - 1, 0, cols_ - 1);
            return;
        case 'G': col_ = std::clamp(arg(0, 1) - 1, 0, cols_ - 1); return;
        case 'C': col_ = std::min(col_ + arg(0, 1), cols_ - 1); return;
        case 'D': col_ = std::max(col_ - arg(0, 1), 0); return;
        case 'A': row_ = std::max(row_ - arg(0, 1), 0); return;
        case 'B': row_ = std::min(row_ + arg(0, 1), rows_ - 1); return;
        case 'J':
            // Cleared cells keep the pen's background but none of its other attributes, and the
            // cursor does not move.
            if (arg(0, 0) == 2) std::fill(cells_.begin(), cells_.end(), Cell{U' ', {-1, pen_.bg}});
            else ++unknown_;
            return;
        case 'm': return sgr(n);
        default: ++unknown_;
        }
    }

    void sgr(const std::vector<int>& n) {
        // Codes apply from left to right, so "0;1;34" resets first and ends as bold colour 4.
        for (const int code : n) {
            if (code <= 0) pen_ = {};
            else if (code == 1) pen_.bold = true;
            else if (code == 5) pen_.blink = true;
            else if (code == 7) pen_.reverse = true;
            else if (code >= 30 && code <= 37) pen_.fg = code - 30;
            else if (code == 39) pen_.fg = -1;
            else if (code >= 40 && code <= 47) pen_.bg = code - 40;
            else if (code == 49) pen_.bg = -1;
            else if (code >= 90 && code <= 97) pen_.fg = code - 90 + 8;
            else if (code >= 100 && code <= 107) pen_.bg = code - 100 + 8;
            else ++unknown_;
        }
    }

    int rows_, cols_;
    std::vector<Cell> cells_;
    int row_ = 0, col_ = 0;
    bool wrap_ = false;  // the last column written, the next glyph starts a new row
    Pen pen_{};
    State state_ = State::text;
    std::string params_;
    char32_t code_ = 0;
    int pending_utf8_ = 0;
    unsigned char last_ = 0;
    int unknown_ = 0;
};

// The fewest bytes that could bring `before` to `after`: for each run of
// changed cells in a row, one cursor address, a colour control at its start
// and at every change of colour inside it, and the glyphs as UTF-8.
inline std::size_t changed_cell_floor(const Screen& before, const Screen& after) {
    // Both screens must have the same size, as the loops take theirs from `after`. One
    // default-coloured "A" at row 0, column 9 costs 7 for the address, 8 for the colour and 1 for
    // the glyph, 16 in all.
    const auto digits = [](int n) { return n >= 100 ? 3u : n >= 10 ? 2u : 1u; };
    const auto colour_bytes = [](const Pen& pen) {
        // Bold 7 on 4 is ESC[1;37;44m: 3 + 2 + 3 + 2 = 10 bytes.
        std::size_t bytes = 3;  // ESC [ ... m
        bytes += 2;                          // 30-37, 90-97 or 39
        bytes += 1 + (pen.bg >= 8 ? 3 : 2);  // ; 40-47, 100-107 or 49
        if (pen.blink) bytes += 2;           // 5;
        if (pen.bold) bytes += 2;
        if (pen.reverse) bytes += 2;
        return bytes;
    };
    const auto glyph_bytes = [](char32_t c) { return c < 0x80 ? 1u : c < 0x800 ? 2u : c < 0x10000 ? 3u : 4u; };
    std::size_t floor = 0;
    for (int row = 0; row < after.rows(); ++row) {
        bool in_run = false;
        Pen pen{};
        for (int col = 0; col < after.cols(); ++col) {
            const Cell& cell = after.at(row, col);
            if (cell == before.at(row, col)) {
                // An unchanged cell ends the run, so the next changed one pays for a new address
                // and colour.
                in_run = false;
                continue;
            }
            if (!in_run) floor += 4 + digits(row + 1) + digits(col + 1);  // ESC [ row ; col H
            if (!in_run || !(cell.pen == pen)) floor += colour_bytes(cell.pen);
            floor += glyph_bytes(cell.glyph);
            pen = cell.pen;
            in_run = true;
        }
    }
    return floor;
}

}  // namespace vt
