/*
 * Builds the conference menu as one code page 437 text with colour codes in it: title box, one row
 * per record, then the totals box. A caller hands write_menu a road, and write_document pulls
 * records through its read and pushes finished blocks through its write, so the same code serves
 * the display file and the setup's preview. Pieces and rows all gather in one pending block, which
 * goes out when the next one might not fit. Settings, current record and sums sit in the global
 * state, and the block and the road are shared too, so only one document can be in the making at a
 * time.
 */
#include <array>
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>

#include "clock.h"
#include "console.h"
#include "cp437.h"
#include "generator.h"
#include "number_cell.h"
#include "title_text.h"

namespace vx::gen {

namespace {

// The fixed pieces of the document, in code page 437.
struct Pieces {
    std::string bar = pc::utf8_to_cp437("│");
    std::string bar_end = pc::utf8_to_cp437("│@X07\n");
    std::string data_top = pc::utf8_to_cp437("┌─────┬─────────────┬─────────────────────────────┬─────────┬─────┬─────┬─────┐@X07\n");
    std::string data_mid = pc::utf8_to_cp437("├─────┼─────────────┼─────────────────────────────┼─────────┼─────┼─────┼─────┤@X07\n");
    std::string data_end = pc::utf8_to_cp437("└─────┴─────────────┴─────────────────────────────┴─────────┴─────┴─────┴─────┘@X07\n");
    std::string totals_top = pc::utf8_to_cp437("┌───────────────────────┬─────────────┐@X07\n");
    std::string totals_gap = pc::utf8_to_cp437("├─────────────┤@X07\n");
    std::string totals_end = pc::utf8_to_cp437("└───────────────────────┴─────────────┘@X07\n");
};

// The conversion to code page 437 runs once, at the first call; later calls share the result.
const Pieces& pieces() {
    static const Pieces p;
    return p;
}

// Must stay four characters long: callers of cell_code_text copy exactly 4 bytes from whichever
// text it returns.
constexpr std::string_view neutral = "@X07";
constexpr std::string_view totals_indent = "                   ";

// The document as it is built, written out in blocks of many rows; once a
// write fails nothing more is written.
struct Pending {
    std::array<char, 1 << 16> bytes;
    std::size_t length = 0;
    bool ok = true;
};
Pending pending;
const MenuRoad* road = nullptr;  // of the document being written
// An upper bound that lineout reserves before it writes a row unchecked. Eight bars of 5 bytes,
// seven codes of 4, 51 bytes of text and the line feed make 120, which leaves 392 for the four
// number cells.
constexpr std::size_t longest_row = 512;
std::array<char, 5> bar_piece;  // what every vertical bar of the data box writes: its code and the bar

bool write_pending() {
    if (pending.ok && pending.length > 0) pending.ok = road->write(std::string_view(pending.bytes.data(), pending.length));
    // Emptied after a failure as well, so later pieces still find room in the block and are
    // dropped at the next call.
    pending.length = 0;
    return pending.ok;
}

void put(const char* text, std::size_t n) {
    if (pending.length + n > pending.bytes.size()) write_pending();
    // A text larger than the whole block goes straight to the road. The line above has already
    // emptied the block, so the order of the bytes is kept.
    if (n > pending.bytes.size()) {
        if (pending.ok) pending.ok = road->write(std::string_view(text, n));
        return;
    }
    std::memcpy(pending.bytes.data() + pending.length, text, n);
    pending.length += n;
}

void put(std::string_view text) { put(text.data(), text.size()); }

// "%4s" of a colour field: at most its first 4 characters, right-aligned in 4.
std::string_view code_text(const ColourCode& code, std::array<char, 4>& buffer) {
    std::size_t length = 0;
    while (length < 4 && code[length] != '\0') ++length;
    // The blanks come first and the code is copied against the right edge: "@X" becomes two blanks
    // and "@X", an empty field four blanks. The view returned points into the caller's buffer,
    // which must outlive it.
    buffer.fill(' ');
    std::memcpy(buffer.data() + 4 - length, code, length);
    return {buffer.data(), 4};
}

// A row's colour: the stored code when it starts with "@", else the neutral one.
std::string_view cell_code_text(const ColourCode& code, std::array<char, 4>& buffer) {
    return code[0] == '@' ? code_text(code, buffer) : neutral;
}

void put_code(const ColourCode& code) {
    std::array<char, 4> buffer;
    put(code_text(code, buffer));
}

// A number right-aligned in `width` columns, as "%*i" writes it.
std::string_view number_text(std::int64_t value, std::size_t width, std::array<char, 24>& buffer) {
    char digits[24];
    const auto length = static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
    // 42 in 5 columns gets three blanks; 123456 gets none and keeps all six digits, so a wide
    // number widens its cell rather than losing digits. The width may not exceed the buffer's 24
    // bytes, as nothing checks it here.
    const std::size_t pad = length < width ? width - length : 0;
    std::memset(buffer.data(), ' ', pad);
    std::memcpy(buffer.data() + pad, digits, length);
    return {buffer.data(), pad + length};
}

void put_number(std::int64_t value, std::size_t width) {
    std::array<char, 24> buffer;
    put(number_text(value, width, buffer));
}

using Field = ColourCode ConfigFile::*;

// A run of the title box: its field's colour code (none for the indent), then its text.
struct TitleRun {
    Field field;
    const char* utf8;
    Fill fill = Fill::text;
};

constexpr Field title_frame = &ConfigFile::TitleBoxClr;

// The side cells are 26 columns wide and the middle one 23, which with two inner bars gives the 77
// of the name row. The blanks beside @SYSDATE@ and @SYSTIME@ leave 8 and 5 columns for what the
// board puts there, so those texts are not 26 characters long in the file.
constexpr TitleRun title_runs[] = {
    {nullptr, "                           "},
    {title_frame, "┌───────────────────────┐@X07\n"},
    {title_frame, "┌──────────────────────────┤"},
    {&ConfigFile::TitleColor, "    D E T A I L E D    "},
    {title_frame, "├──────────────────────────┐@X07\n"},
    {title_frame, "│"},
    {&ConfigFile::TimeColor, "    Updated: %02d/%02d/%02d     ", Fill::date},
    {title_frame, "│"},
    {&ConfigFile::TitleColor, "  C O N F E R E N C E  "},
    {title_frame, "│"},
    {&ConfigFile::SysColor, "      Date: @SYSDATE@      "},
    {title_frame, "│@X07\n"},
    {title_frame, "│"},
    {&ConfigFile::TimeColor, "         at: %02d:%02d:%02d     ", Fill::time},
    {title_frame, "│"},
    {&ConfigFile::TitleColor, "        M E N U        "},
    {title_frame, "│"},
    {&ConfigFile::SysColor, "      Time: @SYSTIME@         "},
    {title_frame, "│@X07\n"},
    {title_frame, "├──────────────────────────┴───────────────────────┴──────────────────────────┤@X07\n"},
    {title_frame, "│"},
    {&ConfigFile::BBSColor, "", Fill::bbs_name},
    {title_frame, "│@X07\n"},
    {title_frame, "└─────────────────────────────────────────────────────────────────────────────┘@X07\n"},
};

void title_box(const pc::DateTime& now) {
    const std::string_view name = text_of(state.config.BBSName);
    for (const TitleRun& run : title_runs) {
        if (run.field != nullptr) put_code(state.config.*run.field);
        put(fill_text(run.fill, run.utf8, now, name));
    }
}

void data_box_head() {
    const auto& p = pieces();
    put_code(state.config.DataBoxClr);
    put(p.data_top);
    struct Heading {
        const ColourCode& code;
        std::string_view text;
    };
    // The heading widths 5, 13, 29, 9, 5, 5 and 5 match the rules in Pieces and the cells of
    // lineout. The text columns are the record's field sizes less the NUL, so a field that changes
    // size needs all three changed.
    const Heading headings[] = {
        {state.config.NumberColor, "Conf#"}, {state.config.NameColor, "Name         "},
        {state.config.DescColor, "Description                  "}, {state.config.NetColor, "NetId    "},
        {state.config.BltColor, "Blts "}, {state.config.DirColor, "Dirs "}, {state.config.DoorColor, "Doors"},
    };
    for (const Heading& heading : headings) {
        prbox();
        put_code(heading.code);
        put(heading.text);
    }
    prbox();
    put("@X07\n");
    put_code(state.config.DataBoxClr);
    put(p.data_mid);
}

// The label must be 23 columns wide to meet the frame. The figure cell is 13: a blank, 11 columns
// that hold even the longest 32-bit number, -2147483648, and a blank.
void totals_line(std::string_view label, const ColourCode& figure_code, std::int64_t figure) {
    put(totals_indent);
    put_code(state.config.TotalBoxClr);
    put(pieces().bar);
    put_code(state.config.TotText);
    put(label);
    put_code(state.config.TotalBoxClr);
    put(pieces().bar);
    put_code(figure_code);
    put(" ");
    put_number(figure, 11);
    put(" ");
    put_code(state.config.TotalBoxClr);
    put(pieces().bar_end);
}

// An empty left cell beside a rule that crosses only the figure column.
void totals_gap() {
    put(totals_indent);
    put_code(state.config.TotalBoxClr);
    put(pieces().bar);
    put_code(state.config.TotText);
    put("                       ");
    put_code(state.config.TotalBoxClr);
    put(pieces().totals_gap);
}

void totals_box(std::int32_t totconf) {
    put(totals_indent);
    put_code(state.config.TotalBoxClr);
    put(pieces().totals_top);
    totals_line("  Total File Areas:    ", state.config.TotDir, state.totdir);
    totals_gap();
    totals_line("       Total Doors:    ", state.config.TotDoor, state.totdoor);
    totals_gap();
    totals_line("   Total Bulletins:    ", state.config.TotBlt, state.totblt);
    totals_gap();
    // The conference figure leaves out one row; an empty list shows 0, not -1.
    totals_line(" Total Conferences:    ", state.config.TotConf, totconf > 0 ? totconf - 1 : 0);
    put(totals_indent);
    put_code(state.config.TotalBoxClr);
    put(pieces().totals_end);
}

void page_separator() {
    const std::string_view separator = text_of(state.config.PageSep);
    // Without a separator text not even an empty line is written.
    if (separator.empty()) return;
    put(separator);
    put("\n");
}

}  // namespace

// Needs bar_piece, which write_document fills before the first box is drawn.
void prbox() { put(bar_piece.data(), bar_piece.size()); }

namespace {

// A row is built in place in the pending block. Every piece but the numbers
// has a fixed width, so the copies are of constant size and need no calls.
struct RowWriter {
    // The next free byte of the pending block. No method checks for room; lineout has to make it
    // beforehand.
    char* at;

    template <std::size_t N>
    void fixed(const std::array<char, N>& piece) {
        std::memcpy(at, piece.data(), N);
        at += N;
    }
    void code(const ColourCode& field) {
        // A stored code of four characters is the common case; "%4s" gives it as it is.
        if (field[0] == '@' && field[1] != '\0' && field[2] != '\0' && field[3] != '\0') {
            std::memcpy(at, field, 4);
            at += 4;
            return;
        }
        // Short codes and those without "@" end here: "@X" is padded to four characters, "X07" is
        // replaced by the neutral code. Either way 4 bytes are written, so the columns stay in
        // line.
        std::array<char, 4> buffer;
        const std::string_view text = cell_code_text(field, buffer);
        std::memcpy(at, text.data(), 4);
        at += 4;
    }
    void bar() { fixed(bar_piece); }  // what prbox writes
    void number_cell(std::int64_t value) {
        NumberCellBuffer buffer;
        const std::string_view text = vx::number_cell(value, buffer);
        std::memcpy(at, text.data(), text.size());
        at += text.size();
    }
    // "%-*s" of a text field: its text, then blanks to the field's length.
    template <std::size_t N>
    void left(const char (&field)[N]) {
        std::memset(at, ' ', N - 1);
        // The bound also ends a field that has no NUL: at most N - 1 characters are taken, and the
        // cell keeps its width.
        for (std::size_t i = 0; i < N - 1 && field[i] != '\0'; ++i) at[i] = field[i];
        at += N - 1;
    }
    void count_cell(const ColourCode& field, std::int16_t count) {
        bar();
        code(field);
        // A count of zero or less shows as five blanks, not as a figure.
        if (count > 0) {
            number_cell(count);
        } else {
            std::memset(at, ' ', 5);
            at += 5;
        }
    }
};

}  // namespace

void lineout() {
    const std::int32_t number = get(state.data.ConfNum);
    // The preview turns this off, so that making its text moves no cursor and prints nothing.
    if (road->progress) {
        std::array<char, 24> shown;
        pc::gotoxy(43, 6);
        pc::cputs(number_text(number, 5, shown));
    }

    // The room is made before the writer takes its pointer, because a flush in the middle of a row
    // would leave that pointer behind the emptied block.
    if (pending.length + longest_row > pending.bytes.size()) write_pending();
    RowWriter w{pending.bytes.data() + pending.length};
    w.bar();
    w.code(state.data.NumberColor);
    w.number_cell(number);
    w.bar();
    w.code(state.data.NameColor);
    w.left(state.data.ConfName);
    w.bar();
    w.code(state.data.DescColor);
    w.left(state.data.Descript);
    w.bar();
    w.code(state.data.NetColor);
    w.left(state.data.NetId);
    w.count_cell(state.data.BltColor, get(state.data.TotBlt));
    w.count_cell(state.data.DirColor, get(state.data.TotDir));
    w.count_cell(state.data.DoorColor, get(state.data.TotDor));
    w.bar();
    *w.at++ = '\n';
    // The row joins the block only here, once it is complete.
    pending.length = static_cast<std::size_t>(w.at - pending.bytes.data());
}

namespace {

// The document, through the road of write_menu.
bool write_document() {
    // Read once, so that the date and the time in the title box belong to the same moment.
    const pc::DateTime now = road->made ? *road->made : pc::clock_now();
    // The block outlives a document, so leftovers and a failure of an earlier one are cleared
    // here.
    pending.length = 0;
    pending.ok = true;
    std::array<char, 4> buffer;
    // Done once per document, as the same five bytes go before every cell. In code page 437 the
    // bar is a single byte, which is why its first character is enough.
    std::memcpy(bar_piece.data(), cell_code_text(state.config.DataBoxClr, buffer).data(), 4);
    bar_piece[4] = pieces().bar[0];

    if (const auto top = text_of(state.config.TopFile); !top.empty()) {
        put("%");
        put(top);
        put(" \n");
    }
    put("@CLS@\n");
    title_box(now);
    data_box_head();

    // The screen rows used so far: the line of @CLS@, seven of the title box and three of the data
    // box head.
    int lines = 11;
    std::int32_t totconf = 0;
    // A write that failed ends the rows at once; a read that failed ends the
    // menu, which is then not written at all.
    for (;;) {
        const pc::ReadResult got = pending.ok ? road->read(state.data) : pc::ReadResult{};
        if (got.failed()) return false;
        // A record cut short counts as the end too: a tail of 50 bytes gives no row and adds
        // nothing to the totals.
        if (got.num_bytes != sizeof state.data) break;
        lineout();
        ++totconf;
        state.totdoor += get(state.data.TotDor);
        state.totblt += get(state.data.TotBlt);
        state.totdir += get(state.data.TotDir);
        // The first separator follows record 10 (11 + 10 = 21); from then on the count starts at
        // 0, so the next ones follow records 31 and 52.
        if (++lines == 21) {
            page_separator();
            lines = 0;
        }
    }

    put_code(state.config.DataBoxClr);
    put(pieces().data_end);
    // At 0 a separator has just been written, and at 20 the closing rule was the 21st row, so
    // neither gets another. An empty list ends with 11 and does get one.
    if (lines >= 1 && lines <= 19) page_separator();
    put("@MORE@@CLS@\n");
    totals_box(totconf);
    put("\n");
    if (const auto bottom = text_of(state.config.BotFile); !bottom.empty()) {
        put("%");
        put(bottom);
        put("\n");
    }
    return write_pending();
}

}  // namespace

// Takes the settings and the sums as they stand in state, so the totals must be zero before the
// call.
bool write_menu(const MenuRoad& way) {
    // The road is the caller's, and ends with the call, even one that throws.
    struct Forget {
        ~Forget() { road = nullptr; }
    } forget;
    road = &way;
    return write_document();
}

bool mkcnfn() {
    const MenuRoad file_road{
        [](ConfigData& into) { return pc::dos_read(state.data_i, &into, sizeof into); },
        [](std::string_view bytes) { return pc::dos_write(state.eesdat, bytes); },
    };
    if (!write_menu(file_road)) {
        // Half a menu must not replace the old file, which stays until the new one is complete.
        // The caller tells a failed read from a failed write by the reason left in data_i.
        pc::dos_abandon(state.eesdat);
        return false;
    }
    // The close can fail as well, so its result decides whether the run succeeded.
    return pc::dos_close(state.eesdat);
}

bool write_menu(const ConfigFile& config, const MenuRoad& way) {
    state.config = config;
    // The sums of an earlier preview would otherwise be added to this one's.
    state.totblt = state.totdir = state.totdoor = 0;
    return write_menu(way);
}

std::string menu_text(const ConfigFile& config, const std::function<pc::ReadResult(ConfigData& into)>& read) {
    std::string text;
    // This road's write appends to the text and cannot report a failure, so only a read can end
    // the document early.
    const MenuRoad memory_road{
        read,
        [&text](std::string_view bytes) {
            text.append(bytes);
            return true;
        },
        false,
    };
    write_menu(config, memory_road);
    return text;
}

}  // namespace vx::gen
