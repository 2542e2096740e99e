// The web page's look: every cleared screen a block of 80 columns.
#include <array>
#include <cstdio>

#include "cp437.h"
#include "render.h"

namespace vx::view {

namespace {

// The sixteen colours of the PC text screen.
constexpr std::array<std::string_view, 16> palette = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff",
};

std::string style_sheet() {
    std::string css =
        "body{background:#000;margin:16px}\n"
        "pre.screen{font-family:\"DejaVu Sans Mono\",\"Liberation Mono\",Consolas,\"Courier New\",monospace;"
        "font-size:16px;line-height:1.125;width:80ch;margin:0 auto 16px;padding:0;"
        "background:#000;color:#aaaaaa;white-space:pre}\n"
        "pre.screen+pre.screen{border-top:1px dashed #555555;padding-top:16px}\n"
        ".k{animation:k 1s step-end infinite}\n@keyframes k{50%{color:transparent}}\n";
    for (std::size_t i = 0; i < palette.size(); ++i) {
        css += ".f" + std::to_string(i) + "{color:" + std::string(palette[i]) + "}";
        if (i < 8) css += ".b" + std::to_string(i) + "{background:" + std::string(palette[i]) + "}";
        css += '\n';
    }
    return css;
}

std::string escaped(std::string_view utf8) {
    std::string out;
    for (const char ch : utf8) {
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

std::string span_open(pc::Attr attr) {
    char tag[40];
    std::snprintf(tag, sizeof tag, "<span class=\"f%d b%d%s\">", attr.fore(), attr.back(), attr.blink() ? " k" : "");
    return tag;
}

struct HtmlWriter {
    std::string body;
    std::string screen;     // the block being written
    bool in_span = false;
    std::uint8_t span_attr = 0;

    void close_span() {
        if (in_span) screen += "</span>";
        in_span = false;
    }
    void end_screen() {
        close_span();
        // A parser drops the line end right after <pre>, so one is given to it.
        if (!screen.empty()) body += "<pre class=\"screen\">\n" + screen + "</pre>\n";
        screen.clear();
    }
};

void write_row(HtmlWriter& w, const Document& doc, const Item& row) {
    for (const Cell& cell : doc.cells_of(row)) {
        if (!w.in_span || w.span_attr != cell.attr) {
            w.close_span();
            w.screen += span_open(pc::Attr{cell.attr});
            w.in_span = true;
            w.span_attr = cell.attr;
        }
        const char byte = static_cast<char>(cell.ch);
        w.screen += escaped(pc::cp437_to_utf8(std::string_view(&byte, 1), true));
    }
    if (row.line_end) {
        w.close_span();
        w.screen.append(row.repeat, '\n');
    }
}

}  // namespace

std::string render_html(const Document& doc, std::string_view title) {
    HtmlWriter w;
    for (const Item& item : doc.items) {
        if (item.mark == Mark::row) write_row(w, doc, item);
        if (item.mark == Mark::clear_screen) w.end_screen();
    }
    w.end_screen();
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
           escaped(title) + "</title>\n<style>\n" + style_sheet() + "</style>\n</head>\n<body>\n" + w.body +
           "</body>\n</html>\n";
}

}  // namespace vx::view
