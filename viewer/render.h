#pragma once
// The two looks of a display file, a terminal's and a web page's, each a sink
// of the interpreter's rows that writes as the rows come.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "display_screen.h"

namespace vx::view {

// Bytes on their way out: kept until a block is full, then handed to `write`
// in one piece. After a write fails, nothing more is written.
class Output {
public:
    explicit Output(std::function<bool(std::string_view)> write) : write_(std::move(write)) {}
    void append(std::string_view bytes) { used(std::copy(bytes.begin(), bytes.end(), room(bytes.size()))); }
    void append(char byte) {
        char* to = room(1);
        *to = byte;
        used(to + 1);
    }
    // Where the next `n` bytes go, at most `most_room` of them; `used` says where they end.
    char* room(std::size_t n) {
        if (size_ + n > capacity) flush();
        return buffer_.get() + size_;
    }
    void used(const char* end) {
        size_ = static_cast<std::size_t>(end - buffer_.get());
        if (size_ >= block) flush();
    }
    // False once any write failed.
    bool flush();
    bool failed() const { return failed_; }
    static constexpr std::size_t most_room = std::size_t{1} << 14;

private:
    static constexpr std::size_t block = std::size_t{1} << 16;
    std::function<bool(std::string_view)> write_;
    static constexpr std::size_t capacity = block + most_room;
    // Left unset: only the bytes written to it count.
    std::unique_ptr<char[]> buffer_ = std::make_unique_for_overwrite<char[]>(capacity);
    std::size_t size_ = 0;
    bool failed_ = false;
};

// ANSI/SGR text in UTF-8. Paged, a clear clears the terminal and a pause
// flushes what is written and asks `go_on` whether to read further; unpaged
// there are no pauses and a clear only ends the line, since nobody would see
// the page it wiped.
class AnsiSink final : public RowSink {
public:
    AnsiSink(Output& out, bool paged, std::function<bool()> go_on = {})
        : out_(out), paged_(paged), go_on_(std::move(go_on)) {}
    bool take(const Row& row) override;
    // Ends the line left open; the run then flushes the output.
    void finish();

private:
    void end_line();
    void write_cells(const Row& row);
    Output& out_;
    bool paged_;
    std::function<bool()> go_on_;
    int colour_ = -1;  // the attribute the terminal has, -1 when unknown
    bool line_open_ = false;
};

// A standalone page: one block per cleared screen, the colours of the PC
// palette, blinking by CSS, no script and nothing fetched from elsewhere. The
// page's head goes out at once, its end with `finish`.
class HtmlSink final : public RowSink {
public:
    HtmlSink(Output& out, std::string_view title);
    bool take(const Row& row) override;
    void finish();

private:
    void open_screen();
    void close_span();
    void end_screen();
    void write_cells(const Row& row);
    Output& out_;
    bool screen_open_ = false;  // a block of the screen being written has begun
    int span_ = -1;             // the attribute of the open span, -1 for none
};

// The same looks of a whole document at once, for tests and previews: ANSI
// as one piece per pause, HTML as the whole page.
std::vector<std::string> render_ansi(const Document& doc, bool paged);
std::string render_html(const Document& doc, std::string_view title);

}  // namespace vx::view
