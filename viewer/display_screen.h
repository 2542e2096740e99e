#pragma once
// A display file as the caller's 80-column colour screen shows it: rows of
// code page 437 cells with their PC attributes, and the clears and pauses
// between them, handed on row by row as the file is read.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "clock.h"
#include "dos_file.h"
#include "screen.h"

namespace vx::view {

inline constexpr int screen_columns = 80;
inline constexpr pc::Attr neutral_attribute = pc::attr(pc::light_grey, pc::black);
inline constexpr pc::Attr note_attribute = pc::attr(pc::dark_grey, pc::black);  // the viewer's own notes

// A code page 437 byte and its attribute, blank in the neutral colour by default.
using pc::Cell;
static_assert(Cell{}.attr == neutral_attribute);

enum class Mark : std::uint8_t {
    row,           // cells of one screen row
    clear_screen,  // "@CLS@"
    more,          // "@MORE@": the caller is asked to go on
};

// One step of the caller's screen, as the interpreter hands it on while it
// reads: the cells of a row, or a clear or a pause. The cells are the
// interpreter's own and last only for the call that hands them on.
struct Row {
    Mark mark = Mark::row;
    bool line_end = true;        // false for the part of a row that a clear or pause cuts, or the last
    std::span<const Cell> cells; // at most 80
    std::uint32_t repeat = 1;    // an empty row that ends its line stands for this many
};

// Where the rows go, one at a time, in the order of the screen: a terminal,
// a web page, or a screen model. `take` answers false when the reader wants
// no more (quit at a pause); the interpreter then reads no further.
class RowSink {
public:
    virtual bool take(const Row& row) = 0;
    // Every dim note in full, for standard error, whether the screen shows it or not.
    virtual void note(const std::string& detail) { (void)detail; }

protected:
    ~RowSink() = default;
};

// Items are small and their cells lie in one array, so that a file of short
// lines costs a few bytes a line, and a run of empty lines costs one item.
struct Item {
    Mark mark = Mark::row;
    bool line_end = true;      // false for the part of a row that a clear or pause cuts, or the last
    std::uint8_t width = 0;    // cells of a row, at most 80
    std::uint32_t first = 0;   // where they start in Document::cells
    std::uint32_t repeat = 1;  // an empty row that ends its line stands for this many
};

// The rows of a whole run held in memory, for the tests and for a replay.
struct Document {
    std::vector<Cell> cells;
    std::vector<Item> items;
    std::vector<std::string> notes;  // each dim note in full, for standard error

    std::span<const Cell> cells_of(const Item& item) const { return {cells.data() + item.first, item.width}; }
};

// A sink that keeps every row in a Document.
class DocumentSink final : public RowSink {
public:
    bool take(const Row& row) override;
    void note(const std::string& detail) override { doc.notes.push_back(detail); }
    Document doc;
};

// Hands the rows of `doc` to `sink` as the interpreter handed them on.
void replay(const Document& doc, RowSink& sink);

// What the screen shows in place of a file that cannot be shown. The sysop
// at the terminal is told why a name finds no file, host folders included; a
// page for the public web site leaves the notes out, or with --notes names
// the DOS name alone, since the host's layout is nobody else's business.
enum class Notes { sysop, public_text, left_out };

// How a row that fills column 80 ends. A DOS console, and the terminals and
// renderers that copy it, move to the next line as soon as column 80 is
// written, so the line end after a full row leaves an empty line: that is
// what callers see. A VT terminal (xterm) moves on only when the next
// character comes, and the line end after a full row then leaves none.
enum class Wrap { dos, vt };

// The menu of 65,535 conferences is under 10 MB; a file far larger is no
// display file. One run shows no more than this in all, however many files
// its "%" lines name, so that files naming each other many times over cannot
// take for ever instead.
inline constexpr std::size_t largest_display_file = std::size_t{64} << 20;

// Thrown by the interpreter when a file opened but could not be read.
struct ReadFailure {
    std::string host_path;
    std::string why;
};

// Where the bytes of the shown file come from: `read` places up to n bytes
// and says how many, or why it failed; 0 bytes is the end.
struct ByteSource {
    std::function<pc::ReadResult(char* buffer, std::size_t n)> read;
    std::string host_path;     // the file, to count as being shown; empty for standard input
    std::size_t known_size = 0;  // counted against the run's bytes before any is read
    std::string unfollowed;      // why its "%" lines are not followed (root, a file another user may write)
};

// Text in memory as a source (a menu written into memory, say), counted as
// `host_path` when that is given.
ByteSource text_source(std::string_view text, std::string host_path = {});
// A file opened for reading as a source; it must stay open while the source is read.
ByteSource file_source(pc::DosFile& file, const std::string& host_path, std::size_t size);

// What the BBS puts in place of "@SYSDATE@" (MM/DD/YY) and "@SYSTIME@" (HH:MM).
std::string shown_date(const pc::DateTime& now);
std::string shown_time(const pc::DateTime& now);

// Interprets display-code text: "@X" and two hexadecimal digits (either case)
// set the colour, "@CLS@", "@MORE@", "@SYSDATE@" and "@SYSTIME@" are upper
// case; anything else that starts with "@" is text. A line that starts with
// "%" is replaced by the display file it names, found by its DOS name; a name
// that resolves to no readable file, or to a file already being shown, leaves
// a dim note instead, which says why; so does the first file past the run's
// `largest_display_file` or past its 4096th "%" line, and the "%" lines after
// it are left out. A name longer than `pc::longest_name` is looked up by
// nothing: its note heads it with its start, and the rest of its line is
// passed over as it is read. LF ends a line and CR is dropped, as in DOS text
// mode; Ctrl-Z ends the text, tab steps to the next multiple of 8, other
// control bytes show as their glyphs. Rows wrap at 80 columns as `wrap` says.
// The rows go to `sink` as they are read, so that memory does not grow with
// the file; a file past the run's bytes is read no further.
// Returns false when the run's bytes ran out inside the file, which is then cut there.
bool interpret_stream(ByteSource& source, RowSink& sink, const pc::DateTime& now, Notes notes = Notes::sysop,
                      Wrap wrap = Wrap::dos);

// Display-code text handed in as it is made (a menu as the generator writes
// it, say), interpreted as interpret_stream interprets a file: the rows go to
// the sink at once, and only a line or a code not yet ended is held.
class TextFeed {
public:
    TextFeed(RowSink& sink, const pc::DateTime& now, Notes notes = Notes::sysop);
    ~TextFeed();
    TextFeed(const TextFeed&) = delete;
    TextFeed& operator=(const TextFeed&) = delete;
    // False once no more is wanted: the sink said so, or the text ended
    // (Ctrl-Z, or past the run's bytes).
    bool feed(std::string_view bytes);
    // The end of the text; a line without its line feed goes on as the last.
    void finish();

private:
    struct Held;
    void take(std::string_view got, bool at_end);
    std::unique_ptr<Held> held_;
};

// The same for text in memory, collected whole.
Document interpret(std::string_view text, const pc::DateTime& now, Notes notes = Notes::sysop, Wrap wrap = Wrap::dos);

// The same for a file on this host; `host_path` counts as being shown, so a
// "%" line naming it is not followed.
Document interpret_file(std::string_view text, const std::string& host_path, const pc::DateTime& now,
                        Notes notes = Notes::sysop);

}  // namespace vx::view
