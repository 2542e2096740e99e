#include "console.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>

#include "run_state.h"
#include "terminal.h"

namespace pc {

namespace detail {

RunState& run_state() {
    static RunState state;
    return state;
}

void screen_changed() {
    if (!run_state().terminal) return;
    // A bounded frame rate keeps a long batch run from waiting on the terminal.
    using clock = std::chrono::steady_clock;
    static clock::time_point last_frame{};
    const auto now = clock::now();
    if (now - last_frame < std::chrono::milliseconds(40)) return;
    last_frame = now;
    terminal::show();
}

}  // namespace detail

namespace {

std::string vformat(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    char small[256];
    const int length = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (length < 0) return {};
    if (static_cast<std::size_t>(length) < sizeof small) return {small, static_cast<std::size_t>(length)};
    std::string text(static_cast<std::size_t>(length), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, args);
    return text;
}

}  // namespace

Screen& pc_screen() {
    static Screen screen;
    return screen;
}

void clrscr() {
    clear_screen(pc_screen());
    detail::screen_changed();
}

void clreol() {
    clear_to_eol(pc_screen());
    detail::screen_changed();
}

void gotoxy(int col, int row) {
    move_cursor(pc_screen(), col, row);
    detail::screen_changed();
}

int wherex() { return pc_screen().col; }
int wherey() { return pc_screen().row; }

void textattr(int attr) { pc_screen().attr = static_cast<std::uint8_t>(attr); }

void cputs(std::string_view cp437) {
    write_text(pc_screen(), cp437);
    detail::screen_changed();
}

void cprintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    cputs(vformat(format, args));
    va_end(args);
}

void puttext(const ScreenImage& image) {
    put_image(pc_screen(), image);
    detail::screen_changed();
}

void setcursortype(CursorShape shape) {
    pc_screen().cursor = shape;
    detail::screen_changed();
}

std::string format_text(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = vformat(format, args);
    va_end(args);
    return text;
}

void out(std::string_view text) {
    auto& state = detail::run_state();
    switch (state.route) {
    case detail::StdoutRoute::bench:
        state.bench->stdout_text += text;
        // The screen shows it too, as the terminal would.
        write_teletype(pc_screen(), text);
        break;
    case detail::StdoutRoute::screen:
        write_teletype(pc_screen(), text);
        detail::screen_changed();
        break;
    case detail::StdoutRoute::real:
        if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) state.stdout_failed = true;
        break;
    }
}

void out_printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    out(vformat(format, args));
    va_end(args);
}

void show_screen() {
    if (detail::run_state().terminal) terminal::show();
}

}  // namespace pc
