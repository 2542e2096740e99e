// The display-code interpreter: text of a display file to screen rows, handed
// on row by row as the file is read.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>
#include <system_error>

#include "display_screen.h"
#include "dos_path.h"

namespace vx::view {

namespace {

namespace fs = std::filesystem;

// Display files name display files; a chain deeper than this is a mistake, not a menu.
constexpr std::size_t deepest_include = 8;
// A menu names a few display files; thousands of "%" lines are a fan-out of
// files naming each other, and each costs a dozen system calls.
constexpr std::size_t most_names = 4096;
constexpr char ctrl_z = 0x1a;
constexpr int tab_stop = 8;
// The longest code word: a line cut by the end of what has been read yet
// waits for the rest of a code that may start in its last bytes.
constexpr std::size_t longest_code = 9;
constexpr std::size_t chunk_size = std::size_t{1} << 16;
// A "%" line waiting for its line feed is held no further than its name can
// go: the "%", the longest name and one byte past it.
constexpr std::size_t held_name_line = 1 + pc::longest_name + 1;
// A name past the longest is headed by this much of it in its note, so that
// the note fits a line on the screen and on standard error.
constexpr std::size_t long_name_head = 24;

enum class Word { clear_screen, more, date, time };

struct CodeWord {
    std::string_view text;
    Word word;
};

constexpr std::array<CodeWord, 4> code_words = {{
    {"@CLS@", Word::clear_screen},
    {"@MORE@", Word::more},
    {"@SYSDATE@", Word::date},
    {"@SYSTIME@", Word::time},
}};

struct Interpreter {
    pc::DateTime now;
    RowSink& sink;
    Notes notes = Notes::sysop;
    Wrap wrap = Wrap::dos;
    std::array<Cell, screen_columns> row{};  // the row being written, since its line began or a pause cut it
    std::size_t width = 0;            // cells in `row`
    int column = 0;                   // where the next character lands, 0-79, or 80 when the row is full
    std::uint8_t attr = neutral_attribute;
    std::vector<std::string> shown;   // host paths of the files being shown, outermost first
    std::size_t taken = 0;            // bytes of text and notes taken in so far, of `largest_display_file`
    std::size_t names = 0;            // "%" lines followed, of `most_names`
    bool full = false;                // a file was left out for want of room: no "%" line is followed now
    bool stopped = false;             // the sink wants no more
    bool cut = false;                 // the run's room ran out inside a file
    std::string unfollowed;           // why the "%" lines of the file being read are not followed; empty when they are
};

void hand_on(Interpreter& in, const Row& row) {
    if (!in.stopped && !in.sink.take(row)) in.stopped = true;
}

void emit_row(Interpreter& in, bool line_end) {
    hand_on(in, {Mark::row, line_end, std::span<const Cell>(in.row.data(), in.width), 1});
    in.width = 0;
}

void end_line(Interpreter& in) {
    emit_row(in, true);
    in.column = 0;
}

// A row that fills column 80 ends at once on a DOS console, and before the
// next character on a VT terminal.
void after_cells(Interpreter& in) {
    if (in.column == screen_columns && in.wrap == Wrap::dos) end_line(in);
}

void put(Interpreter& in, std::uint8_t ch, std::uint8_t attr) {
    if (in.column == screen_columns) end_line(in);
    in.row[in.width++] = {ch, attr};
    ++in.column;
    after_cells(in);
}

void put_text(Interpreter& in, std::string_view text, std::uint8_t attr) {
    for (const char ch : text) put(in, static_cast<std::uint8_t>(ch), attr);
}

// A clear or a pause cuts the row being written; after a clear the cursor is home.
void mark(Interpreter& in, Mark what) {
    if (in.width > 0) emit_row(in, false);
    hand_on(in, {what, false, {}, 1});
    if (what == Mark::clear_screen) in.column = 0;
}

// The value of every hexadecimal digit, either case; -1 for any other byte.
constexpr std::array<std::int8_t, 256> hex_values = [] {
    std::array<std::int8_t, 256> values{};
    values.fill(-1);
    for (int d = 0; d < 10; ++d) values[static_cast<std::size_t>('0' + d)] = static_cast<std::int8_t>(d);
    for (int d = 0; d < 6; ++d) {
        values[static_cast<std::size_t>('A' + d)] = static_cast<std::int8_t>(10 + d);
        values[static_cast<std::size_t>('a' + d)] = static_cast<std::int8_t>(10 + d);
    }
    return values;
}();

int hex_digit(char ch) { return hex_values[static_cast<unsigned char>(ch)]; }

// The length of the code at the start of `text` once it is carried out, or 0 when it is no code.
std::size_t carry_out_code(Interpreter& in, std::string_view text) {
    if (text.size() >= 4 && text[1] == 'X') {
        const int back = hex_digit(text[2]);
        const int fore = hex_digit(text[3]);
        if (back < 0 || fore < 0) return 0;
        in.attr = static_cast<std::uint8_t>(back * 16 + fore);
        return 4;
    }
    for (const auto& code : code_words) {
        if (!text.starts_with(code.text)) continue;
        switch (code.word) {
            case Word::clear_screen: mark(in, Mark::clear_screen); break;
            case Word::more: mark(in, Mark::more); break;
            case Word::date: put_text(in, shown_date(in.now), in.attr); break;
            case Word::time: put_text(in, shown_time(in.now), in.attr); break;
        }
        return code.text.size();
    }
    return 0;
}

// Bytes that are more than a glyph: a code's start, a tab, a dropped CR.
constexpr std::array<bool, 256> special_bytes = [] {
    std::array<bool, 256> special{};
    for (const char ch : {'@', '\t', '\r'}) special[static_cast<unsigned char>(ch)] = true;
    return special;
}();

// The plain bytes at the start of `bytes` as cells, up to the end of the
// row's room or the first byte that is more than a glyph; how many were taken.
std::size_t put_plain(Interpreter& in, std::string_view bytes) {
    if (in.column == screen_columns) end_line(in);
    const std::size_t room = std::min(bytes.size(), static_cast<std::size_t>(screen_columns - in.column));
    Cell* const cells = in.row.data() + in.width;
    const std::uint8_t attr = in.attr;  // a local, which the cell stores cannot alias
    const char* const from = bytes.data();
    std::size_t taken = 0;
    for (; taken < room; ++taken) {
        const auto ch = static_cast<std::uint8_t>(from[taken]);
        if (special_bytes[ch]) break;
        cells[taken] = {ch, attr};
    }
    in.width += taken;
    in.column += static_cast<int>(taken);
    after_cells(in);
    return taken;
}

// Interprets `line`, which holds no line feed, and returns how much of it was
// taken: all of it when it is `whole`, else all but a code its end may cut.
std::size_t interpret_line(Interpreter& in, std::string_view line, bool whole) {
    std::size_t i = 0;
    while (i < line.size()) {
        const char ch = line[i];
        if (!special_bytes[static_cast<unsigned char>(ch)]) {
            i += put_plain(in, line.substr(i));
            continue;
        }
        if (ch == '@') {
            if (!whole && line.size() - i < longest_code) return i;
            if (const std::size_t used = carry_out_code(in, line.substr(i))) {
                i += used;
                continue;
            }
            put(in, '@', in.attr);
        } else if (ch == '\t') {
            do put(in, ' ', in.attr);
            while (in.column % tab_stop != 0 && in.column < screen_columns);
        }
        ++i;
    }
    return i;
}

// A dim note in place of a display file: `detail` for the sysop, `public_text` for a public page.
void put_note(Interpreter& in, const std::string& text) {
    if (in.column != 0) end_line(in);
    put_text(in, "(" + text + ")", note_attribute);
    end_line(in);
}

void note(Interpreter& in, const std::string& detail, const std::string& public_text) {
    in.taken += detail.size();
    in.sink.note(detail);
    if (in.notes == Notes::left_out) return;
    put_note(in, in.notes == Notes::public_text ? public_text : detail);
}

void note(Interpreter& in, const std::string& text) { note(in, text, text); }

void interpret_source(Interpreter& in, ByteSource& source);

// The system's words for an error, lower-cased to follow the name in a note.
std::string lower_first(std::string text) {
    if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

// How the file layer's reasons read in a note.
constexpr std::pair<std::string_view, std::string_view> note_of_reason[] = {
    {"No such file or directory", "not found"},
    {"is a folder", "a folder, not a display file"},
    {"not a regular file", "not a plain file"},
};

std::string reason_in_note(const std::string& why) {
    for (const auto& [reason, text] : note_of_reason)
        if (why == reason) return std::string(text);
    return lower_first(why);
}

// A display file that cannot be shown: why, for the sysop and for a public page.
struct Unshown {
    std::string detail;
    std::string public_text;
};

// Opens the display file a "%" line names, and learns its size; else says why it cannot be shown.
// Only a plain file opens, so that a pipe or a device never keeps the run waiting.
std::optional<Unshown> open_display_file(const std::string& name, pc::DosFile& file, std::size_t& size) {
    if (!pc::dos_open(file, name, pc::OpenMode::read)) {
        // Why a name finds no host file names host folders, which a public page keeps to itself;
        // a file that root does not use is, for the page, not there.
        if (file.host_path.empty() || file.unsafe) return Unshown{file.why, "not found"};
        const std::string why = reason_in_note(file.why);
        return Unshown{why, why};
    }
    const std::int64_t bytes = pc::dos_size(file);
    if (bytes >= 0 && static_cast<std::uint64_t>(bytes) <= largest_display_file) {
        size = static_cast<std::size_t>(bytes);
        return std::nullopt;
    }
    pc::dos_close(file);
    const std::string why = bytes < 0 ? "its size is unknown" : "too large, not shown";
    return Unshown{why, why};
}

// The note of the first file that the run has no room left for.
void note_full(Interpreter& in, const std::string& name, const std::string& why) {
    in.full = true;
    note(in, name + ": not shown, " + why);
}

std::string run_room() { return "the " + std::to_string(largest_display_file >> 20) + " MiB a run shows"; }

// The name a "%" line gives: up to its trailing blanks and CRs.
std::string_view name_of_line(std::string_view dos_name) {
    while (!dos_name.empty() && (dos_name.back() == ' ' || dos_name.back() == '\r')) dos_name.remove_suffix(1);
    return dos_name;
}

// A "%" line: the display file it names, in its place.
void include(Interpreter& in, std::string_view dos_name) {
    if (in.full) return;
    dos_name = name_of_line(dos_name);
    const bool too_long = dos_name.size() > pc::longest_name;
    const std::string name = too_long ? std::string(dos_name.substr(0, long_name_head)) + "..." : std::string(dos_name);
    // Looked up by no system call, it counts as no "%" line followed.
    if (too_long) return note(in, name + ": over " + std::to_string(pc::longest_name) + " bytes, left out");
    // A bare "%" has no name to head its note.
    const std::string label = name.empty() ? "\"%\"" : name;
    if (++in.names > most_names)
        return note_full(in, label, std::to_string(most_names) + " \"%\" lines followed in all");
    if (in.taken >= largest_display_file) return note_full(in, label, "would pass " + run_room());
    if (name.empty()) return note(in, "\"%\" without a file name");
    // Root follows no name that another user could have written: the page would show what root alone may read.
    if (!in.unfollowed.empty()) return note(in, name + ": not followed; " + in.unfollowed, name + ": not found");
    if (in.shown.size() > deepest_include) return note(in, name + ": too deep, not shown");
    pc::DosFile file;
    std::size_t size = 0;
    if (const auto unshown = open_display_file(name, file, size))
        return note(in, name + ": " + unshown->detail, name + ": " + unshown->public_text);
    // Closed on the way out, also when a read fails.
    struct Closer {
        pc::DosFile& file;
        ~Closer() { pc::dos_close(file); }
    } closer{file};
    const std::string id = pc::file_identity(file);
    if (std::find(in.shown.begin(), in.shown.end(), id) != in.shown.end())
        return note(in, name + ": shown already, not again");
    const std::string host = file.host_path;
    if (in.taken + size > largest_display_file) return note_full(in, name, "would pass " + run_room());
    ByteSource source = file_source(file, host, size);
    in.taken += size;
    in.shown.push_back(id);
    std::string outer = std::exchange(in.unfollowed, pc::names_not_followed(file));
    interpret_source(in, source);
    in.unfollowed = std::move(outer);
    in.shown.pop_back();
}

// Interprets as much of `text` as is whole and returns how much that is: all
// of it at the end of the file, else up to what the next bytes may go on.
std::size_t interpret_text(Interpreter& in, std::string_view text, bool at_end, bool& line_start) {
    std::size_t pos = 0;
    while (pos < text.size() && !in.stopped) {
        const std::size_t lf = text.find('\n', pos);
        const bool whole = lf != std::string_view::npos || at_end;
        const std::size_t end = lf == std::string_view::npos ? text.size() : lf;
        if (line_start && text[pos] == '%') {
            if (!whole) return pos;  // a name is taken whole
            include(in, text.substr(pos + 1, end - pos - 1));
        } else {
            const std::size_t used = interpret_line(in, text.substr(pos, end - pos), whole);
            if (!whole) {
                line_start = false;
                return pos + used;
            }
            if (lf != std::string_view::npos) end_line(in);
        }
        line_start = true;
        pos = lf == std::string_view::npos ? text.size() : lf + 1;
    }
    return pos;
}

// The next bytes of `source` that the run has room for, into `chunk`; 0 at
// the end. Bytes past the size the file was counted by are counted as they come.
std::size_t next_chunk(Interpreter& in, ByteSource& source, char* chunk, std::size_t& read_in) {
    const pc::ReadResult got = source.read(chunk, chunk_size);
    // A file that opened but cannot be read ends the run: a page without it would pass for the whole.
    if (got.failed()) throw ReadFailure{source.host_path, std::strerror(got.error)};
    std::size_t n = got.num_bytes;
    const std::size_t counted = std::max(read_in, source.known_size);
    const std::size_t beyond = read_in + n > counted ? read_in + n - counted : 0;
    const std::size_t room = largest_display_file - std::min(in.taken, largest_display_file);
    if (beyond > room) {
        n -= beyond - room;
        in.cut = true;
    }
    in.taken += std::min(beyond, room);
    read_in += n;
    return n;
}

// Holds a "%" line that waits for its line feed no further than its name can
// go. Blanks past there may yet end the line, and are dropped; anything else
// makes a name too long to name a file, which is noted now. True then: the
// rest of the line is to be passed over.
bool name_past_longest(Interpreter& in, std::string& pending, bool line_start) {
    if (!line_start || pending.size() <= held_name_line || pending.front() != '%') return false;
    const std::string_view name = name_of_line(std::string_view(pending).substr(1));
    if (name.size() <= pc::longest_name) {
        pending.resize(held_name_line);
        return false;
    }
    include(in, name);
    pending.clear();
    return true;
}

void interpret_source(Interpreter& in, ByteSource& source) {
    // Left unset: each read fills what it hands on.
    const auto chunk = std::make_unique_for_overwrite<char[]>(chunk_size);
    std::string pending;  // read, and waiting for the rest of its line or code
    std::size_t read_in = 0;
    bool line_start = true;
    bool passing_over = false;  // the rest of a "%" line whose name is too long to name a file
    bool at_end = false;
    while (!at_end && !in.stopped) {
        const std::size_t n = next_chunk(in, source, chunk.get(), read_in);
        std::string_view got(chunk.get(), n);
        got = got.substr(0, got.find(ctrl_z));
        at_end = n == 0 || got.size() < n || in.cut;
        if (passing_over) {
            const std::size_t lf = got.find('\n');
            if (lf == std::string_view::npos) continue;
            got.remove_prefix(lf + 1);
            passing_over = false;
        }
        if (pending.empty()) {
            pending.assign(got.substr(interpret_text(in, got, at_end, line_start)));
        } else {
            pending.append(got);
            // A "%" line waits for its end, which only the bytes just read can hold.
            const bool name_waits =
                !at_end && line_start && pending.front() == '%' && got.find('\n') == std::string_view::npos;
            if (!name_waits) pending.erase(0, interpret_text(in, pending, at_end, line_start));
        }
        passing_over = name_past_longest(in, pending, line_start);
    }
}

Document collect(std::string_view text, const std::string& host_path, const pc::DateTime& now, Notes notes,
                 Wrap wrap = Wrap::dos) {
    DocumentSink sink;
    ByteSource source = text_source(text, host_path);
    interpret_stream(source, sink, now, notes, wrap);
    return std::move(sink.doc);
}

bool is_empty_line(const Item& item) { return item.mark == Mark::row && item.width == 0 && item.line_end; }

}  // namespace

ByteSource text_source(std::string_view text, std::string host_path) {
    return {[text](char* buffer, std::size_t n) mutable {
                const std::size_t take = std::min(n, text.size());
                std::copy_n(text.data(), take, buffer);
                text.remove_prefix(take);
                return pc::ReadResult{take, 0};
            },
            std::move(host_path), text.size(), {}};
}

ByteSource file_source(pc::DosFile& file, const std::string& host_path, std::size_t size) {
    return {[&file](char* buffer, std::size_t n) { return pc::dos_read(file, buffer, n); }, host_path, size, {}};
}

bool DocumentSink::take(const Row& row) {
    auto& items = doc.items;
    const Item item{row.mark, row.line_end, static_cast<std::uint8_t>(row.cells.size()),
                    static_cast<std::uint32_t>(doc.cells.size()), row.repeat};
    if (is_empty_line(item) && !items.empty() && is_empty_line(items.back()))
        items.back().repeat += item.repeat;
    else
        items.push_back(item);
    doc.cells.insert(doc.cells.end(), row.cells.begin(), row.cells.end());
    return true;
}

void replay(const Document& doc, RowSink& sink) {
    for (const Item& item : doc.items)
        if (!sink.take({item.mark, item.line_end, doc.cells_of(item), item.repeat})) return;
}

std::string shown_date(const pc::DateTime& now) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d/%02d/%02d", now.month % 100, now.day % 100, now.year % 100);
    return text;
}

std::string shown_time(const pc::DateTime& now) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", now.hour % 100, now.minute % 100);
    return text;
}

bool interpret_stream(ByteSource& source, RowSink& sink, const pc::DateTime& now, Notes notes, Wrap wrap) {
    Interpreter in{.now = now, .sink = sink, .notes = notes, .wrap = wrap, .row = {}, .width = 0, .column = 0,
                   .attr = neutral_attribute, .shown = {}, .taken = source.known_size, .unfollowed = source.unfollowed};
    if (!source.host_path.empty()) in.shown.push_back(pc::file_identity(source.host_path));
    interpret_source(in, source);
    // Standard input (or a file that grew) cut short says so where it stops, on
    // a public page too: what is shown would pass for the whole. Standard error
    // is told by the caller.
    if (in.cut && !in.stopped) put_note(in, "the rest not shown, past " + run_room());
    if (in.width > 0) emit_row(in, false);
    return !in.cut;
}

Document interpret(std::string_view text, const pc::DateTime& now, Notes notes, Wrap wrap) {
    return collect(text, {}, now, notes, wrap);
}

Document interpret_file(std::string_view text, const std::string& host_path, const pc::DateTime& now, Notes notes) {
    return collect(text, host_path, now, notes);
}

}  // namespace vx::view

// The same interpreter driven from the writer's side: the text comes in as it is made.
namespace vx::view {

struct TextFeed::Held {
    Interpreter in;
    std::string pending;  // fed, and waiting for the rest of its line or code
    bool line_start = true;
    bool ended = false;
};

TextFeed::TextFeed(RowSink& sink, const pc::DateTime& now, Notes notes)
    : held_(std::make_unique<Held>(Held{.in = {.now = now, .sink = sink, .notes = notes, .row = {}, .width = 0,
                                                .column = 0, .attr = neutral_attribute, .shown = {}, .taken = 0,
                                                .unfollowed = {}},
                                         .pending = {}})) {}

TextFeed::~TextFeed() = default;

// The bytes as interpret_source takes a chunk it has read.
void TextFeed::take(std::string_view got, bool at_end) {
    Held& h = *held_;
    if (h.pending.empty()) {
        h.pending.assign(got.substr(interpret_text(h.in, got, at_end, h.line_start)));
        return;
    }
    h.pending.append(got);
    if (!at_end && h.line_start && h.pending.front() == '%' && got.find('\n') == std::string_view::npos) return;
    h.pending.erase(0, interpret_text(h.in, h.pending, at_end, h.line_start));
}

bool TextFeed::feed(std::string_view bytes) {
    Held& h = *held_;
    if (h.ended || h.in.stopped) return false;
    const std::size_t room = largest_display_file - std::min(h.in.taken, largest_display_file);
    if (bytes.size() > room) {
        bytes = bytes.substr(0, room);
        h.in.cut = true;
    }
    h.in.taken += bytes.size();
    const std::size_t z = bytes.find(ctrl_z);
    h.ended = z != std::string_view::npos || h.in.cut;
    take(bytes.substr(0, z), h.ended);
    return !h.ended && !h.in.stopped;
}

void TextFeed::finish() {
    Held& h = *held_;
    if (!h.ended && !h.in.stopped) take({}, true);
    h.ended = true;
    if (h.in.cut && !h.in.stopped) put_note(h.in, "the rest not shown, past " + run_room());
    if (h.in.width > 0) emit_row(h.in, false);
}

}  // namespace vx::view
