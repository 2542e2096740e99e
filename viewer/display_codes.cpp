// The display-code interpreter: text of a display file to screen rows.
#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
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
    Document doc;
    std::size_t row_first = 0;        // the first cell of the row being written, since its line began or a pause cut it
    int column = 0;                   // where the next character lands, 0-79, or 80 when the row is full
    std::uint8_t attr = neutral_attribute;
    std::vector<std::string> shown;   // host paths of the files being shown, outermost first
    Readers readers = Readers::sysop;
    std::size_t taken = 0;            // bytes of text and notes taken in so far, of `largest_display_file`
    std::size_t names = 0;            // "%" lines followed, of `most_names`
    bool full = false;                // a file was left out for want of room: no "%" line is followed now
};

std::size_t row_width(const Interpreter& in) { return in.doc.cells.size() - in.row_first; }

bool is_empty_line(const Item& item) { return item.mark == Mark::row && item.width == 0 && item.line_end; }

void emit_row(Interpreter& in, bool line_end) {
    auto& items = in.doc.items;
    const Item row{Mark::row, line_end, static_cast<std::uint8_t>(row_width(in)),
                   static_cast<std::uint32_t>(in.row_first), 1};
    if (is_empty_line(row) && !items.empty() && is_empty_line(items.back()))
        ++items.back().repeat;
    else
        items.push_back(row);
    in.row_first = in.doc.cells.size();
}

void end_line(Interpreter& in) {
    emit_row(in, true);
    in.column = 0;
}

void put(Interpreter& in, std::uint8_t ch, std::uint8_t attr) {
    if (in.column == screen_columns) end_line(in);
    in.doc.cells.push_back({ch, attr});
    ++in.column;
}

void put_text(Interpreter& in, std::string_view text, std::uint8_t attr) {
    for (const char ch : text) put(in, static_cast<std::uint8_t>(ch), attr);
}

// A clear or a pause cuts the row being written; after a clear the cursor is home.
void mark(Interpreter& in, Mark what) {
    if (row_width(in) > 0) emit_row(in, false);
    in.doc.items.push_back({what, false, 0, 0, 1});
    if (what == Mark::clear_screen) in.column = 0;
}

std::optional<int> hex_digit(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    return std::nullopt;
}

// The length of the code at the start of `text` once it is carried out, or 0 when it is no code.
std::size_t carry_out_code(Interpreter& in, std::string_view text) {
    if (text.size() >= 4 && text[1] == 'X') {
        const auto back = hex_digit(text[2]);
        const auto fore = hex_digit(text[3]);
        if (!back || !fore) return 0;
        in.attr = static_cast<std::uint8_t>(*back * 16 + *fore);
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

void interpret_line(Interpreter& in, std::string_view line) {
    for (std::size_t i = 0; i < line.size();) {
        const char ch = line[i];
        if (ch == '@') {
            if (const std::size_t used = carry_out_code(in, line.substr(i))) {
                i += used;
                continue;
            }
        }
        if (ch == '\t') {
            do put(in, ' ', in.attr);
            while (in.column % tab_stop != 0 && in.column < screen_columns);
        } else if (ch != '\r') {
            put(in, static_cast<std::uint8_t>(ch), in.attr);
        }
        ++i;
    }
}

// A dim note in place of a display file: `detail` for the sysop, `public_text` for a public page.
void note(Interpreter& in, const std::string& detail, const std::string& public_text) {
    const std::string& shown = in.readers == Readers::public_page ? public_text : detail;
    in.taken += detail.size();
    if (in.column != 0) end_line(in);
    put_text(in, "(" + shown + ")", note_attribute);
    end_line(in);
    in.doc.notes.push_back(detail);
}

void note(Interpreter& in, const std::string& text) { note(in, text, text); }

void interpret_text(Interpreter& in, std::string_view text);

// The system's words for an error, lower-cased to follow the name in a note.
std::string lower_first(std::string text) {
    if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

std::string reason_of(const std::error_code& error) { return lower_first(error.message()); }

// Reads the file at `host_path` into `bytes`; else says why it cannot be shown.
std::optional<std::string> read_whole(const std::string& host_path, std::string& bytes) {
    std::error_code error;
    const fs::file_status status = fs::status(host_path, error);
    if (status.type() == fs::file_type::not_found) return "not found";
    if (error) return reason_of(error);
    if (fs::is_directory(status)) return "a folder, not a display file";
    // Opening a pipe or a device could wait for ever; a display file is a plain file.
    if (!fs::is_regular_file(status)) return "not a plain file";
    pc::DosFile file;
    if (!pc::host_open(file, host_path, pc::OpenMode::read)) return lower_first(file.why);
    const FileRead read = read_display_bytes(file, bytes);
    pc::dos_close(file);
    switch (read) {
        case FileRead::whole: return std::nullopt;
        case FileRead::too_large: return "too large, not shown";
        case FileRead::unreadable: break;
    }
    // A file that opened but cannot be read ends the run: a page without it would pass for the whole.
    throw ReadFailure{host_path, file.why};
}

std::string identity(const std::string& host_path) {
    std::error_code error;
    const fs::path canonical = fs::weakly_canonical(host_path, error);
    return error ? host_path : canonical.string();
}

// The note of the first file that the run has no room left for.
void note_full(Interpreter& in, const std::string& name, const std::string& why) {
    in.full = true;
    note(in, name + ": not shown, " + why + " in all");
}

std::string bytes_in_all() { return std::to_string(largest_display_file >> 20) + " MiB shown"; }

// A "%" line: the display file it names, in its place.
void include(Interpreter& in, std::string_view dos_name) {
    if (in.full) return;
    while (!dos_name.empty() && (dos_name.back() == ' ' || dos_name.back() == '\r')) dos_name.remove_suffix(1);
    const std::string name(dos_name);
    if (++in.names > most_names) return note_full(in, name, std::to_string(most_names) + " \"%\" lines followed");
    if (in.taken >= largest_display_file) return note_full(in, name, bytes_in_all());
    const auto host = pc::to_host_path(name);
    // Why a name finds no host file names host folders, which a public page keeps to itself.
    if (!host) return note(in, name + ": " + pc::unresolved_reason(name), name + ": not found");
    const std::string id = identity(*host);
    if (std::find(in.shown.begin(), in.shown.end(), id) != in.shown.end())
        return note(in, name + ": shown already, not again");
    if (in.shown.size() > deepest_include) return note(in, name + ": too deep, not shown");
    std::string bytes;
    if (const auto why = read_whole(*host, bytes)) return note(in, name + ": " + *why);
    if (in.taken + bytes.size() > largest_display_file) return note_full(in, name, bytes_in_all());
    in.taken += bytes.size();
    in.shown.push_back(id);
    interpret_text(in, bytes);
    in.shown.pop_back();
}

void interpret_text(Interpreter& in, std::string_view text) {
    text = text.substr(0, text.find(ctrl_z));
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        if (line.starts_with('%')) {
            include(in, line.substr(1));
        } else {
            interpret_line(in, line);
            if (end != std::string_view::npos) end_line(in);
        }
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
}

Document finish(Interpreter& in) {
    if (row_width(in) > 0) emit_row(in, false);
    return std::move(in.doc);
}

}  // namespace

FileRead read_display_bytes(pc::DosFile& file, std::string& bytes) {
    bytes.clear();
    std::array<char, 1 << 16> chunk{};
    for (;;) {
        const pc::ReadResult got = pc::dos_read(file, chunk.data(), chunk.size());
        if (got.failed()) return FileRead::unreadable;
        if (bytes.size() + got.num_bytes > largest_display_file) return FileRead::too_large;
        bytes.append(chunk.data(), got.num_bytes);
        if (got.num_bytes == 0) return FileRead::whole;
    }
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

Document interpret(std::string_view text, const pc::DateTime& now, Readers readers) {
    Interpreter in{now, {}, 0, 0, neutral_attribute, {}, readers, text.size()};
    interpret_text(in, text);
    return finish(in);
}

Document interpret_file(std::string_view text, const std::string& host_path, const pc::DateTime& now,
                        Readers readers) {
    Interpreter in{now, {}, 0, 0, neutral_attribute, {identity(host_path)}, readers, text.size()};
    interpret_text(in, text);
    return finish(in);
}

}  // namespace vx::view
