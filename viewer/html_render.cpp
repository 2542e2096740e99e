// The web page's look: every cleared screen a block of 80 columns, each run
// of one colour a span of one short class, the page's own grey on black bare.
#include <array>
#include <cstdio>
#include <cstring>

#include "glyph_table.h"
#include "render.h"

namespace vx::view {

namespace {

// The sixteen colours of the PC text screen.
constexpr std::array<std::string_view, 16> palette = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff",
};

// An attribute's class: "x" and its byte in two hex digits, "x1e" for yellow on blue.
struct ClassName {
    std::array<char, 4> text{};
};

constexpr ClassName class_of(std::uint8_t attr) {
    constexpr std::string_view digits = "0123456789abcdef";
    return {{'x', digits[attr >> 4], digits[attr & 15], '\0'}};
}

std::string make_style_sheet() {
    std::string css =
        "body{background:#000;margin:16px}\n"
        "pre.screen{font-family:\"DejaVu Sans Mono\",\"Liberation Mono\",Consolas,\"Courier New\",monospace;"
        "font-size:16px;line-height:1.125;width:80ch;margin:0 auto 16px;padding:0;"
        "background:#000;color:#aaaaaa;white-space:pre}\n"
        "pre.screen+pre.screen{border-top:1px dashed #555555;padding-top:16px}\n"
        "@keyframes k{50%{color:transparent}}\n";
    for (int byte = 0; byte < 256; ++byte) {
        if (byte == neutral_attribute) continue;
        const pc::Attr attr{static_cast<std::uint8_t>(byte)};
        css += '.';
        css += class_of(attr).text.data();
        css += "{color:";
        css += palette[attr.fore()];
        css += ";background:";
        css += palette[attr.back()];
        if (attr.blink()) css += ";animation:k 1s step-end infinite";
        css += "}\n";
    }
    return css;
}

// The same for every page, so made once.
const std::string& style_sheet() {
    static const std::string sheet = make_style_sheet();
    return sheet;
}

// The title is UTF-8 already: only the characters HTML gives a meaning change.
std::string escaped(std::string_view text) {
    std::string out;
    for (const char ch : text) {
        switch (ch) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += ch;
        }
    }
    return out;
}

}  // namespace

HtmlSink::HtmlSink(Output& out, std::string_view title) : out_(out) {
    out_.append("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + escaped(title) +
                "</title>\n<style>\n" + style_sheet() + "</style>\n</head>\n<body>\n");
}

// A parser drops the line end right after <pre>, so one is given to it.
void HtmlSink::open_screen() {
    if (screen_open_) return;
    out_.append("<pre class=\"screen\">\n");
    screen_open_ = true;
}

void HtmlSink::close_span() {
    if (span_ != -1) out_.append("</span>");
    span_ = -1;
}

void HtmlSink::end_screen() {
    close_span();
    if (screen_open_) out_.append("</pre>\n");
    screen_open_ = false;
}

// Fixed-size copies of each tag and glyph, so that a cell costs a few moves;
// what the loop reads it holds in locals, which the byte stores cannot alias.
void HtmlSink::write_cells(const Row& row) {
    constexpr std::string_view close = "</span>";
    constexpr std::string_view open = "<span class=";
    constexpr std::size_t most_per_cell = 8 + 16 + sizeof(Glyph::bytes);
    static_assert(screen_columns * most_per_cell <= Output::most_room);
    const Glyph* const glyphs = html_glyphs().data();
    char* to = out_.room(row.cells.size() * most_per_cell);
    int span = span_;
    for (const Cell cell : row.cells) {
        const int wanted = cell.attr == neutral_attribute ? -1 : cell.attr;
        if (span != wanted) {
            if (span != -1) to = std::copy(close.begin(), close.end(), to);
            if (wanted != -1) {
                to = std::copy(open.begin(), open.end(), to);
                to = std::copy_n(class_of(cell.attr).text.data(), 3, to);
                *to++ = '>';
            }
            span = wanted;
        }
        const Glyph& glyph = glyphs[cell.ch];
        std::memcpy(to, glyph.bytes.data(), sizeof glyph.bytes);
        to += glyph.size;
    }
    span_ = span;
    out_.used(to);
}

bool HtmlSink::take(const Row& row) {
    if (row.mark == Mark::clear_screen) end_screen();
    if (row.mark != Mark::row) return true;
    if (row.cells.empty() && !row.line_end) return true;
    open_screen();
    write_cells(row);
    // A run goes on over a line end: a line end draws nothing, whatever its colour.
    if (row.line_end)
        for (std::uint32_t i = 0; i < row.repeat; ++i) out_.append('\n');
    return !out_.failed();
}

void HtmlSink::finish() {
    end_screen();
    out_.append("</body>\n</html>\n");
}

std::string render_html(const Document& doc, std::string_view title) {
    std::string page;
    Output out([&page](std::string_view bytes) {
        page += bytes;
        return true;
    });
    HtmlSink sink(out, title);
    replay(doc, sink);
    sink.finish();
    out.flush();
    return page;
}

}  // namespace vx::view
