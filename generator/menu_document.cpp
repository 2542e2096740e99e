#include <charconv>
#include <string>
#include <string_view>

#include "clock.h"
#include "console.h"
#include "cp437.h"
#include "generator.h"

namespace vx::gen {

namespace {

// The fixed pieces of the document, in code page 437.
struct Pieces {
    std::string bar = pc::utf8_to_cp437("│");
    std::string title_top = pc::utf8_to_cp437("┌───────────────────────┐@X07\n");
    std::string title_2a = pc::utf8_to_cp437("┌──────────────────────────┤");
    std::string title_2c = pc::utf8_to_cp437("├──────────────────────────┐@X07\n");
    std::string bar_end = pc::utf8_to_cp437("│@X07\n");
    std::string title_5 = pc::utf8_to_cp437("├──────────────────────────┴───────────────────────┴──────────────────────────┤@X07\n");
    std::string title_7 = pc::utf8_to_cp437("└─────────────────────────────────────────────────────────────────────────────┘@X07\n");
    std::string data_top = pc::utf8_to_cp437("┌─────┬─────────────┬─────────────────────────────┬─────────┬─────┬─────┬─────┐@X07\n");
    std::string data_mid = pc::utf8_to_cp437("├─────┼─────────────┼─────────────────────────────┼─────────┼─────┼─────┼─────┤@X07\n");
    std::string data_end = pc::utf8_to_cp437("└─────┴─────────────┴─────────────────────────────┴─────────┴─────┴─────┴─────┘@X07\n");
    std::string totals_top = pc::utf8_to_cp437("┌───────────────────────┬─────────────┐@X07\n");
    std::string totals_gap = pc::utf8_to_cp437("├─────────────┤@X07\n");
    std::string totals_end = pc::utf8_to_cp437("└───────────────────────┴─────────────┘@X07\n");
};

const Pieces& pieces() {
    static const Pieces p;
    return p;
}

constexpr std::string_view neutral = "@X07";
constexpr std::string_view totals_indent = "                   ";

std::string line;  // the line being built; written whole

void put(std::string_view text) { line += text; }

// "%4s" of a colour field: at most its first 4 characters, right-aligned in 4.
void put_code(const ColourCode& code) {
    std::size_t length = 0;
    while (length < 4 && code[length] != '\0') ++length;
    line.append(4 - length, ' ');
    line.append(code, length);
}

// A row's colour: the stored code when it starts with "@", else the neutral one.
void put_cell_code(const ColourCode& code) {
    if (code[0] == '@')
        put_code(code);
    else
        put(neutral);
}

void put_number(std::int64_t value, std::size_t width) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    const auto length = static_cast<std::size_t>(end - digits);
    if (length < width) line.append(width - length, ' ');
    line.append(digits, length);
}

void put_left(std::string_view text, std::size_t width) {
    line += text;
    if (text.size() < width) line.append(width - text.size(), ' ');
}

void put_two_digits(int value) {
    line += static_cast<char>('0' + value / 10 % 10);
    line += static_cast<char>('0' + value % 10);
}

bool write_line() {
    const bool ok = pc::dos_write(eesdat, line);
    line.clear();
    return ok;
}

void put_count_cell(const ColourCode& code, std::int16_t count) {
    prbox();
    put_cell_code(code);
    if (count > 0) {
        put(" ");
        put_number(count, 3);
        put(" ");
    } else {
        put("     ");
    }
}

void title_box(const pc::DateTime& now) {
    const auto& p = pieces();
    const std::string_view name = text_of(config.BBSName);
    const std::size_t namelen = name.size();
    const std::size_t tabl = 38 - namelen / 2;
    const std::size_t tabr = 39 - (namelen + 1) / 2;

    put("                           ");
    put_code(config.TitleBoxClr);
    put(p.title_top);

    put_code(config.TitleBoxClr);
    put(p.title_2a);
    put_code(config.TitleColor);
    put("    D E T A I L E D    ");
    put_code(config.TitleBoxClr);
    put(p.title_2c);

    put_code(config.TitleBoxClr);
    put(p.bar);
    put_code(config.TimeColor);
    put("    Updated: ");
    put_two_digits(now.month);
    put("/");
    put_two_digits(now.day);
    put("/");
    put_two_digits(now.year % 100);
    put("     ");
    put_code(config.TitleBoxClr);
    put(p.bar);
    put_code(config.TitleColor);
    put("  C O N F E R E N C E  ");
    put_code(config.TitleBoxClr);
    put(p.bar);
    put_code(config.SysColor);
    put("      Date: @SYSDATE@      ");
    put_code(config.TitleBoxClr);
    put(p.bar_end);

    put_code(config.TitleBoxClr);
    put(p.bar);
    put_code(config.TimeColor);
    put("         at: ");
    put_two_digits(now.hour);
    put(":");
    put_two_digits(now.minute);
    put(":");
    put_two_digits(now.second);
    put("     ");
    put_code(config.TitleBoxClr);
    put(p.bar);
    put_code(config.TitleColor);
    put("        M E N U        ");
    put_code(config.TitleBoxClr);
    put(p.bar);
    put_code(config.SysColor);
    put("      Time: @SYSTIME@         ");
    put_code(config.TitleBoxClr);
    put(p.bar_end);

    put_code(config.TitleBoxClr);
    put(p.title_5);

    put_code(config.TitleBoxClr);
    put(p.bar);
    put_code(config.BBSColor);
    line.append(tabl, ' ');
    put(name);
    line.append(tabr, ' ');
    put_code(config.TitleBoxClr);
    put(p.bar_end);

    put_code(config.TitleBoxClr);
    put(p.title_7);
}

void data_box_head() {
    const auto& p = pieces();
    put_code(config.DataBoxClr);
    put(p.data_top);
    struct Heading {
        const ColourCode& code;
        std::string_view text;
    };
    const Heading headings[] = {
        {config.NumberColor, "Conf#"}, {config.NameColor, "Name         "},
        {config.DescColor, "Description                  "}, {config.NetColor, "NetId    "},
        {config.BltColor, "Blts "}, {config.DirColor, "Dirs "}, {config.DoorColor, "Doors"},
    };
    for (const Heading& heading : headings) {
        prbox();
        put_code(heading.code);
        put(heading.text);
    }
    prbox();
    put("@X07\n");
    put_code(config.DataBoxClr);
    put(p.data_mid);
}

void totals_line(std::string_view label, const ColourCode& figure_code, std::int64_t figure) {
    put(totals_indent);
    put_code(config.TotalBoxClr);
    put(pieces().bar);
    put_code(config.TotText);
    put(label);
    put_code(config.TotalBoxClr);
    put(pieces().bar);
    put_code(figure_code);
    put(" ");
    put_number(figure, 11);
    put(" ");
    put_code(config.TotalBoxClr);
    put(pieces().bar_end);
}

void totals_gap() {
    put(totals_indent);
    put_code(config.TotalBoxClr);
    put(pieces().bar);
    put_code(config.TotText);
    put("                       ");
    put_code(config.TotalBoxClr);
    put(pieces().totals_gap);
}

void totals_box(std::int32_t totconf) {
    put(totals_indent);
    put_code(config.TotalBoxClr);
    put(pieces().totals_top);
    totals_line("  Total File Areas:    ", config.TotDir, totdir);
    totals_gap();
    totals_line("       Total Doors:    ", config.TotDoor, totdoor);
    totals_gap();
    totals_line("   Total Bulletins:    ", config.TotBlt, totblt);
    totals_gap();
    // The conference figure leaves out one row; an empty list shows 0, not -1.
    totals_line(" Total Conferences:    ", config.TotConf, totconf > 0 ? totconf - 1 : 0);
    put(totals_indent);
    put_code(config.TotalBoxClr);
    put(pieces().totals_end);
}

void page_separator() {
    const std::string_view separator = text_of(config.PageSep);
    if (separator.empty()) return;
    put(separator);
    put("\n");
}

}  // namespace

void prbox() {
    put_cell_code(config.DataBoxClr);
    put(pieces().bar);
}

void lineout() {
    const std::int32_t number = get(data.ConfNum);
    pc::gotoxy(43, 6);
    pc::cprintf("%5i", number);

    prbox();
    put_cell_code(data.NumberColor);
    put(" ");
    put_number(number, 3);
    put(" ");
    prbox();
    put_cell_code(data.NameColor);
    put_left(text_of(data.ConfName), 13);
    prbox();
    put_cell_code(data.DescColor);
    put_left(text_of(data.Descript), 29);
    prbox();
    put_cell_code(data.NetColor);
    put_left(text_of(data.NetId), 9);
    put_count_cell(data.BltColor, get(data.TotBlt));
    put_count_cell(data.DirColor, get(data.TotDir));
    put_count_cell(data.DoorColor, get(data.TotDor));
    prbox();
    put("\n");
}

bool mkcnfn() {
    const pc::DateTime now = pc::clock_now();
    line.clear();
    line.reserve(1024);
    bool ok = true;

    if (const auto top = text_of(config.TopFile); !top.empty()) {
        put("%");
        put(top);
        put(" \n");
    }
    put("@CLS@\n");
    title_box(now);
    data_box_head();
    ok = write_line() && ok;

    int lines = 11;
    std::int32_t totconf = 0;
    while (pc::dos_read(data_i, &data, sizeof data) == sizeof data) {
        lineout();
        ++totconf;
        totdoor += get(data.TotDor);
        totblt += get(data.TotBlt);
        totdir += get(data.TotDir);
        if (++lines == 21) {
            page_separator();
            lines = 0;
        }
        ok = write_line() && ok;
    }

    put_code(config.DataBoxClr);
    put(pieces().data_end);
    if (lines >= 1 && lines <= 19) page_separator();
    put("@MORE@@CLS@\n");
    totals_box(totconf);
    put("\n");
    if (const auto bottom = text_of(config.BotFile); !bottom.empty()) {
        put("%");
        put(bottom);
        put("\n");
    }
    ok = write_line() && ok;
    if (!ok) {
        pc::dos_abandon(eesdat);
        return false;
    }
    return pc::dos_close(eesdat);
}

}  // namespace vx::gen
