#include "terminal.h"

#include <curses.h>
#include <term.h>

#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cp437.h"

namespace pc::detail {
// From run_state.h, which curses' macros would break.
bool signal_waits_for_save();
int wake_fd();
void drain_wake();
}

namespace pc::terminal {

namespace {

struct Look {
    attr_t attrs = A_NORMAL;
    short pair = 0;
};

// Cursor shapes by the terminal's own cursor-style control, where it has one:
// curs_set(2) is only a blinking cursor on xterm-like terminals, no block.
struct CursorStyles {
    std::string underline, block, reset;
    bool usable() const { return !block.empty() && !underline.empty(); }
};

struct TerminalState {
    FILE* tty = nullptr;
    SCREEN* screen = nullptr;
    int fd = -1;
    const Screen* model = nullptr;
    termios shell_modes{};
    ScreenImage shown{};
    bool shown_valid = false;
    std::array<Look, 256> looks{};
    CursorStyles styles;
    CursorShape cursor_sent = CursorShape::normal;
    bool cursor_sent_valid = false;
    bool suspended = false;
    bool mouse_wanted = false;  // the program takes the mouse, and the user did not say no
    bool mouse_usable = false;  // ... and the terminal reports one
    bool mouse_on = false;      // reporting is switched on in the terminal now
    // What a signal handler writes, which may not call curses: fixed buffers
    // so that the handler never reads memory that is being reallocated.
    std::array<char, 256> restore{};
    std::size_t restore_length = 0;
    std::array<std::array<char, 24>, screen_rows> row_starts{};  // the cursor to the start of each row
};

TerminalState state;
// Lock-free, so a signal handler may use them; seen in order across threads.
std::atomic<int> resized{0};           // the size changed since the last frame
std::atomic<int> ending{0};            // a signal handler has given the terminal back
std::atomic<pid_t> drawing_thread{0};  // the thread inside curses, 0 for none

// PC colour number to the ANSI colour number of the same colour.
constexpr std::array<short, 8> ansi_of_pc = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                                             COLOR_RED, COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// DECSCUSR-style shape numbers: the PC cursor blinks.
constexpr int blinking_block = 1;
constexpr int blinking_underline = 3;
constexpr int terminal_default = 0;

int put_tty(int c) { return std::fputc(c, state.tty); }

// Button presses and the wheel, reported in xterm's SGR form, which has no
// limit on the column and cannot be mistaken for typed text.
constexpr std::string_view mouse_reporting_on = "\x1b[?1000h\x1b[?1006h";
constexpr std::string_view mouse_reporting_off = "\x1b[?1006l\x1b[?1000l";

void set_mouse(bool on) {
    if (!state.mouse_usable || state.mouse_on == on) return;
    const std::string_view bytes = on ? mouse_reporting_on : mouse_reporting_off;
    std::fwrite(bytes.data(), 1, bytes.size(), state.tty);
    std::fflush(state.tty);
    state.mouse_on = on;
}

std::string capability(const char* name) {
    const char* cap = tigetstr(name);
    if (cap == nullptr || cap == reinterpret_cast<const char*>(-1)) return {};
    return cap;
}

void prepare_looks() {
    const bool colour = has_colors() && start_color() == OK;
    const bool sixteen = colour && COLORS >= 16 && COLOR_PAIRS >= 128;
    if (colour) assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    for (int byte = 0; byte < 256; ++byte) {
        const Attr attr{static_cast<std::uint8_t>(byte)};
        const int fg = attr.fore();
        const int bg = attr.back();
        Look look;
        if (attr.blink()) look.attrs |= A_BLINK;
        if (colour) {
            const int fg_base = fg & 7;
            // Pair 0 is the default light grey on black, so 7 on 0 needs no pair.
            const int pair = sixteen ? bg * 16 + (fg ^ 7) : bg * 8 + (fg_base ^ 7);
            if (pair != 0) {
                const short fg_colour = static_cast<short>(ansi_of_pc[static_cast<std::size_t>(fg_base)] + (sixteen && fg >= 8 ? 8 : 0));
                init_pair(static_cast<short>(pair), fg_colour, ansi_of_pc[static_cast<std::size_t>(bg)]);
            }
            look.pair = static_cast<short>(pair);
            if (!sixteen && fg >= 8) look.attrs |= A_BOLD;
        } else {
            if (fg >= 8) look.attrs |= A_BOLD;
            if (bg != 0) look.attrs |= A_REVERSE;
        }
        state.looks[static_cast<std::size_t>(byte)] = look;
    }
}

void prepare_cursor_styles() {
    state.styles = {};
    const std::string set_style = capability("Ss");
    if (set_style.empty()) return;
    state.styles.block = tiparm(set_style.c_str(), blinking_block);
    state.styles.underline = tiparm(set_style.c_str(), blinking_underline);
    // Style 0 gives back the user's own cursor; Se is a fixed shape on xterm.
    state.styles.reset = tiparm(set_style.c_str(), terminal_default);
}

// A row shows nothing when it holds blanks on black only.
bool row_in_use(const ScreenImage& image, int row) {
    const auto* first = image.begin() + row * screen_cols;
    return std::any_of(first, first + screen_cols, [](const Cell& cell) {
        return (cell.ch != ' ' && cell.ch != 0) || Attr{cell.attr}.back() != black;
    });
}

// The row below the last one that shows something, where the shell goes on;
// the last row when the screen is full.
int row_after_content(const ScreenImage& image) {
    int row = screen_rows;
    while (row > 0 && !row_in_use(image, row - 1)) --row;
    return std::min(row, screen_rows - 1);
}

// A delay such as "$<5>" that some descriptions ask for after a sequence is
// for tputs to make; bytes sent without it must not carry it.
std::string without_padding(std::string bytes) {
    for (auto start = bytes.find("$<"); start != std::string::npos; start = bytes.find("$<", start)) {
        const auto end = bytes.find('>', start);
        const bool delay = end != std::string::npos &&
                           bytes.find_first_not_of("0123456789.*/", start + 2) == end && end > start + 2;
        if (delay)
            bytes.erase(start, end - start + 1);
        else
            start += 2;
    }
    return bytes;
}

void send_row_start(int row) { std::fputs(state.row_starts[static_cast<std::size_t>(row)].data(), state.tty); }

// Attributes off and the cursor visible in the terminal's own style, as the
// end of a run leaves them.
void prepare_restore() {
    state.row_starts = {};
    for (int row = 0; row < screen_rows && cursor_address != nullptr; ++row) {
        const std::string move = without_padding(tiparm(cursor_address, row, 0));
        auto& start = state.row_starts[static_cast<std::size_t>(row)];
        if (move.size() < start.size()) std::memcpy(start.data(), move.c_str(), move.size() + 1);
    }
    std::string bytes;
    for (const char* cap : {exit_attribute_mode, cursor_normal}) {
        if (cap != nullptr) bytes += cap;
    }
    bytes += state.styles.reset;
    if (state.mouse_usable) bytes += mouse_reporting_off;
    bytes = without_padding(bytes);
    state.restore_length = std::min(bytes.size(), state.restore.size());
    std::memcpy(state.restore.data(), bytes.data(), state.restore_length);
}

// Draw on the normal screen, so that the last picture stays after the end:
// the switch to the alternate screen is blanked out of the live terminal
// description, and undone in case it was already sent.
void draw_on_normal_screen() {
    std::string leave_alternate;
    for (const char* name : {"smcup", "rmcup"}) {
        char* cap = tigetstr(name);
        if (cap == nullptr || cap == reinterpret_cast<char*>(-1)) continue;
        if (std::strcmp(name, "rmcup") == 0) leave_alternate = cap;
        *cap = '\0';
    }
    refresh();
    if (!leave_alternate.empty()) tputs(leave_alternate.c_str(), 1, put_tty);
    if (clear_screen != nullptr) tputs(clear_screen, 1, put_tty);
    std::fflush(state.tty);
    clearok(curscr, TRUE);
}

// A terminal that reflows its lines on a resize moves the cursor, while curses
// starts the redraw from where it last left it and so misses rows: the cursor
// goes home first, where every move curses makes toward the top left ends too.
void take_new_size() {
    resized = 0;
    winsize size{};
    if (ioctl(state.fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
        resize_term(size.ws_row, size.ws_col);
    send_row_start(0);
    std::fflush(state.tty);
    clearok(curscr, TRUE);
    state.shown_valid = false;
}

void use_utf8_locale() {
    std::setlocale(LC_ALL, "");
    const char* codeset = nl_langinfo(CODESET);
    if (codeset == nullptr || std::strcmp(codeset, "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

void draw_too_small() {
    // The notice takes keys only; the terminal keeps its own text selection.
    set_mouse(false);
    erase();
    char text[96];
    std::snprintf(text, sizeof text, "This screen needs 80 x 25; the terminal is %d x %d.", COLS, LINES);
    mvaddnstr(0, 0, text, COLS);
    mvaddnstr(1, 0, "Make it bigger, or press q or Esc to leave.", COLS);
    refresh();
    state.shown_valid = false;
}

// The shape goes out after the frame, which curses has flushed by then.
void send_cursor_style(CursorShape shape) {
    if (!state.styles.usable() || shape == CursorShape::hidden) return;
    if (state.cursor_sent_valid && state.cursor_sent == shape) return;
    const std::string& style = shape == CursorShape::solid ? state.styles.block : state.styles.underline;
    tputs(style.c_str(), 1, put_tty);
    std::fflush(state.tty);
    state.cursor_sent = shape;
    state.cursor_sent_valid = true;
}

void draw_cells() {
    const Screen& model = *state.model;
    for (int row = 0; row < screen_rows; ++row) {
        for (int col = 0; col < screen_cols; ++col) {
            const auto index = static_cast<std::size_t>(row * screen_cols + col);
            const Cell cell = model.cells[index];
            if (state.shown_valid && state.shown[index] == cell) continue;
            const Look& look = state.looks[cell.attr];
            wchar_t text[2] = {static_cast<wchar_t>(cp437_glyphs[cell.ch]), L'\0'};
            cchar_t cc;
            setcchar(&cc, text, look.attrs, look.pair, nullptr);
            mvadd_wch(row, col, &cc);
            state.shown[index] = cell;
        }
    }
    state.shown_valid = true;
    const CursorShape shape = model.cursor;
    const int visibility = shape == CursorShape::hidden ? 0
                           : shape == CursorShape::solid && !state.styles.usable() ? 2
                                                                                   : 1;
    curs_set(visibility);
    move(model.row - 1, model.col - 1);
    refresh();
    send_cursor_style(shape);
    set_mouse(true);
}

bool in_foreground(int fd) {
    const pid_t group = tcgetpgrp(fd);
    return group >= 0 && group == getpgrp();
}

// A batch program does not take a terminal that cannot show its screen.
bool known_too_small(int fd) {
    winsize size{};
    if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return false;
    return size.ws_row < screen_rows || size.ws_col < screen_cols;
}

// Ctrl-S and Ctrl-Q are keys here, not a pause of the screen; ncurses keeps
// these modes as the program's own from now on.
void keep_flow_control_keys() {
    termios modes{};
    if (tcgetattr(state.fd, &modes) != 0) return;
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
    tcsetattr(state.fd, TCSANOW, &modes);
    def_prog_mode();
}

void release_tty() {
    if (state.tty != nullptr) std::fclose(state.tty);
    state.tty = nullptr;
    state.fd = -1;
}

NoTerminal take_tty(bool batch) {
    state.tty = std::fopen("/dev/tty", "r+e");
    if (state.tty == nullptr) return NoTerminal::not_in_foreground;
    state.fd = fileno(state.tty);
    NoTerminal lack = NoTerminal::none;
    if (!isatty(state.fd) || !in_foreground(state.fd) || tcgetattr(state.fd, &state.shell_modes) != 0)
        lack = NoTerminal::not_in_foreground;
    else if (batch && known_too_small(state.fd))
        lack = NoTerminal::too_small;
    if (lack != NoTerminal::none) release_tty();
    return lack;
}

// Whether curses can draw on the terminal type `term`: a type described here
// that can place the cursor ("dumb" cannot). Asked before curses starts,
// since a start that fails keeps memory that it never gives back.
NoTerminal type_problem(const char* term) {
    if (term == nullptr || *term == '\0') return NoTerminal::type_unset;
    int found = 0;
    // A failed lookup that found the entry means a hardcopy type: known, but no screen.
    if (setupterm(term, state.fd, &found) != OK) return found == 1 ? NoTerminal::type_unusable : NoTerminal::type_unknown;
    const bool places_cursor = cursor_address != nullptr;
    del_curterm(cur_term);
    return places_cursor ? NoTerminal::none : NoTerminal::type_unusable;
}

}  // namespace

NoTerminal open(const Screen& screen_model, bool batch) {
    NoTerminal lack = take_tty(batch);
    if (lack != NoTerminal::none) return lack;
    lack = type_problem(std::getenv("TERM"));
    if (lack == NoTerminal::none) {
        use_utf8_locale();
        state.screen = newterm(nullptr, state.tty, state.tty);
        if (state.screen == nullptr) lack = NoTerminal::type_unusable;
    }
    if (lack != NoTerminal::none) {
        release_tty();
        return lack;
    }
    set_term(state.screen);
    if (batch && !big_enough()) {
        endwin();
        delscreen(state.screen);
        state.screen = nullptr;
        release_tty();
        return NoTerminal::too_small;
    }
    draw_on_normal_screen();
    cbreak();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, FALSE);
    keep_flow_control_keys();
    prepare_looks();
    prepare_cursor_styles();
    state.mouse_usable = state.mouse_wanted && !capability("kmous").empty();
    state.mouse_on = false;
    prepare_restore();
    state.model = &screen_model;
    state.shown_valid = false;
    state.cursor_sent_valid = false;
    ending = 0;
    return NoTerminal::none;
}

void want_mouse(bool wanted) { state.mouse_wanted = wanted; }

bool big_enough() { return LINES >= screen_rows && COLS >= screen_cols; }

void show() {
    if (state.screen == nullptr || state.suspended) return;
    // Announced before the check, so that a handler either sees this frame or stops it.
    drawing_thread = gettid();
    if (ending) {
        drawing_thread = 0;
        return;
    }
    if (resized) take_new_size();
    if (big_enough())
        draw_cells();
    else
        draw_too_small();
    drawing_thread = 0;
}

int read_byte(int timeout_ms) {
    if (state.screen == nullptr) return -2;
    for (;;) {
        // A signal handled on another thread interrupts no poll here; it wakes this one.
        pollfd waiting[2] = {{state.fd, POLLIN, 0}, {detail::wake_fd(), POLLIN, 0}};
        const int ready = poll(waiting, 2, timeout_ms);
        const bool woken = ready > 0 && waiting[1].revents != 0;
        if (woken) detail::drain_wake();
        if (ready < 0 && errno != EINTR) return -2;
        if (ready != 0 && detail::signal_waits_for_save()) return -2;
        if (ready < 0 || woken) {
            if (resized) return -3;
            if (ready < 0 || waiting[0].revents == 0) continue;
        }
        if (ready == 0) return -1;
        unsigned char byte = 0;
        const ssize_t got = ::read(state.fd, &byte, 1);
        if (got == 1) return byte;
        if (got < 0 && errno == EINTR) continue;
        return -2;
    }
}

void ring_bell() {
    if (state.screen != nullptr && !state.suspended) beep();
}

void suspend() {
    if (state.screen == nullptr || state.suspended) return;
    show();
    set_mouse(false);
    def_prog_mode();
    endwin();
    // The child starts with the terminal's own cursor style.
    if (state.styles.usable()) {
        tputs(state.styles.reset.c_str(), 1, put_tty);
        std::fflush(state.tty);
    }
    state.suspended = true;
}

void resume() {
    if (state.screen == nullptr || !state.suspended) return;
    state.suspended = false;
    reset_prog_mode();
    // Keys typed while the child ran were meant for it, or typed blind: none is a command here.
    tcflush(state.fd, TCIFLUSH);
    clearok(curscr, TRUE);
    state.shown_valid = false;
    state.cursor_sent_valid = false;
    show();
}

bool close() {
    if (state.screen == nullptr) return false;
    state.suspended = false;
    show();
    const bool in_view = state.shown_valid;
    set_mouse(false);
    curs_set(1);
    endwin();
    if (!state.styles.reset.empty()) tputs(state.styles.reset.c_str(), 1, put_tty);
    if (in_view) send_row_start(row_after_content(state.shown));
    std::fflush(state.tty);
    delscreen(state.screen);
    state.screen = nullptr;
    release_tty();
    return in_view;
}

void note_resize() { resized = 1; }

bool resize_pending() { return resized != 0; }

void restore_from_signal() {
    ending = 1;
    if (state.screen == nullptr || state.fd < 0) return;
    if (state.suspended) {
        // A child program's screen is in view, which it may have left in its own modes.
        (void)!write(state.fd, state.restore.data(), state.restore_length);
        tcsetattr(state.fd, TCSANOW, &state.shell_modes);
        return;
    }
    // A frame that the pacer is drawing is let finish, so that the bytes
    // below do not land inside one of its control sequences.
    const pid_t self = gettid();
    const timespec pause{0, 1'000'000};
    for (int waited = 0; waited < 100; ++waited) {
        const pid_t drawer = drawing_thread.load();
        if (drawer == 0 || drawer == self) break;
        nanosleep(&pause, nullptr);
    }
    const auto& start = state.row_starts[static_cast<std::size_t>(state.shown_valid ? row_after_content(state.shown) : screen_rows - 1)];
    (void)!write(state.fd, start.data(), std::strlen(start.data()));
    (void)!write(state.fd, state.restore.data(), state.restore_length);
    tcsetattr(state.fd, TCSANOW, &state.shell_modes);
}

}  // namespace pc::terminal
