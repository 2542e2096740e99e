#include "console.h"

#include <signal.h>

#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <system_error>
#include <thread>

#include "cp437.h"
#include "devices.h"
#include "run_state.h"
#include "terminal.h"

namespace pc {

namespace detail {

namespace {

// A bounded frame rate keeps a long batch run from waiting on the terminal.
constexpr auto frame_interval = std::chrono::milliseconds(40);
// How often the pacer looks for a resize while nothing changes.
constexpr auto resize_check = std::chrono::milliseconds(100);

using Clock = std::chrono::steady_clock;

// The pacer draws a frame when something changed, at most once an interval,
// also while the program waits on a slow file and changes nothing more.
struct Pacer {
    std::mutex lock;  // the screen model and the terminal
    std::condition_variable wake;
    bool changed = false;  // the model differs from the last frame shown
    bool idle = false;     // the pacer waits for a change, so wake it
    bool running = false;
    Clock::time_point last_frame{};
    std::thread thread;
};

// Never destroyed: an exit from anywhere must not destroy a lock in use.
Pacer& pacer() {
    static Pacer* const instance = new Pacer;
    return *instance;
}

void show_now(Pacer& p) {
    p.changed = false;
    p.last_frame = Clock::now();
    terminal::show();
}

void pace_frames() {
    // Signals from outside are the main thread's, so that handlers never
    // interrupt a frame here; a fault of this thread's own is still handled here.
    sigset_t outside;
    sigfillset(&outside);
    for (const int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT}) sigdelset(&outside, sig);
    pthread_sigmask(SIG_BLOCK, &outside, nullptr);
    Pacer& p = pacer();
    std::unique_lock lock(p.lock);
    while (p.running) {
        p.idle = true;
        p.wake.wait_for(lock, resize_check, [&p] { return !p.running || p.changed || terminal::resize_pending(); });
        p.idle = false;
        if (!p.running) break;
        if (!p.changed && !terminal::resize_pending()) continue;
        const auto due = p.last_frame + frame_interval;
        if (Clock::now() < due && p.wake.wait_until(lock, due, [&p] { return !p.running; })) break;
        show_now(p);
    }
}

}  // namespace

RunState& run_state() {
    static RunState state;
    return state;
}

std::unique_lock<std::mutex> hold_screen() { return std::unique_lock(pacer().lock); }

void screen_changed() {
    if (!run_state().terminal) return;
    Pacer& p = pacer();
    p.changed = true;
    if (p.running) {
        if (p.idle) p.wake.notify_one();
    } else if (Clock::now() - p.last_frame >= frame_interval) {
        show_now(p);  // no pacer thread: frames as changes come
    }
}

void start_pacer() {
    Pacer& p = pacer();
    p.running = true;
    try {
        p.thread = std::thread(pace_frames);
    } catch (const std::system_error&) {
        p.running = false;
    }
}

void stop_pacer() {
    Pacer& p = pacer();
    if (!p.thread.joinable()) return;
    {
        const std::lock_guard lock(p.lock);
        p.running = false;
    }
    p.wake.notify_one();
    p.thread.join();
}

void write_stdout(std::string_view bytes) {
    auto& state = run_state();
    if (state.hold_output) {
        state.held_output += bytes;
        return;
    }
    if (state.stdout_closed && !bytes.empty()) state.stdout_failed = true;
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) state.stdout_failed = true;
}

std::string terminal_text(std::string_view cp437) {
    // The program's own line breaks stay; every other byte shows as on the screen.
    std::string text;
    for (std::size_t start = 0; start <= cp437.size();) {
        const std::size_t end = std::min(cp437.find('\n', start), cp437.size());
        text += cp437_to_utf8(cp437.substr(start, end - start), true);
        if (end < cp437.size()) text += '\n';
        start = end + 1;
    }
    return text;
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

// Runs a change of the screen model under the screen lock and tells the pacer.
template <typename Change>
void change_screen(Change&& change) {
    const auto lock = detail::hold_screen();
    change(pc_screen());
    detail::screen_changed();
}

}  // namespace

Screen& pc_screen() {
    static Screen screen;
    return screen;
}

void clrscr() {
    change_screen([](Screen& s) { clear_screen(s); });
}

void clreol() {
    change_screen([](Screen& s) { clear_to_eol(s); });
}

void gotoxy(int col, int row) {
    change_screen([=](Screen& s) { move_cursor(s, col, row); });
}

int wherex() { return pc_screen().col; }
int wherey() { return pc_screen().row; }

// Only the next text shows the attribute, so there is nothing to draw yet.
void textattr(int attr) { pc_screen().attr = static_cast<std::uint8_t>(attr); }

void cputs(std::string_view cp437) {
    change_screen([=](Screen& s) { write_text(s, cp437); });
}

void cprintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    cputs(vformat(format, args));
    va_end(args);
}

void puttext(const ScreenImage& image) {
    change_screen([&](Screen& s) { put_image(s, image); });
}

void setcursortype(CursorShape shape) {
    change_screen([=](Screen& s) { s.cursor = shape; });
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
        devices().bench->standard_output(text);
        // The screen shows it too, as the terminal would.
        write_teletype(pc_screen(), text);
        break;
    case detail::StdoutRoute::screen:
        change_screen([=](Screen& s) { write_teletype(s, text); });
        break;
    case detail::StdoutRoute::real:
        // A pipe or a log is read on a terminal in the end, so bytes from the data show as glyphs there too.
        detail::write_stdout(detail::terminal_text(text));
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
    if (!detail::run_state().terminal) return;
    const auto lock = detail::hold_screen();
    detail::show_now(detail::pacer());
}

}  // namespace pc
