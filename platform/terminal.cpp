#include "terminal.h"

#include <curses.h>
#include <term.h>

#include <fcntl.h>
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
#include <string_view>

#include "ending_signals.h"
#include "frame_bytes.h"
#include "size_notice.h"

namespace pc::detail {
// From run_state.h, which curses' macros would break.
bool signal_waits_for_save();
int wake_fd();
void drain_wake();
}

namespace pc::terminal {

namespace {

// Cursor shapes by the terminal's own cursor-style control, where it has one:
// the very visible cursor is only a blinking one on xterm-like terminals, no block.
struct CursorStyles {
    std::string underline, block, reset;
    bool usable() const { return !block.empty() && !underline.empty(); }
};

// The controls that are not part of a frame's cells.
struct Extras {
    std::string clear_all, ring, colours_off, attributes_off;
    std::string own_screen_on, own_screen_off;  // the terminal's alternate screen, where it has one
    std::array<std::string, 3> visibility;  // hidden, normal, very visible
};

struct TerminalState {
    bool open = false;
    int fd = -1;
    const Screen* model = nullptr;
    termios shell_modes{}, program_modes{};
    Controls controls;
    Extras extras;
    Pen pen;
    ScreenImage shown{};
    bool shown_valid = false;
    std::string frame;  // the bytes of one refresh, sent in one write
    CursorStyles styles;
    CursorShape cursor_sent = CursorShape::normal;
    bool cursor_sent_valid = false;
    int visibility_sent = -1;
    bool suspended = false;
    bool mouse_wanted = false;  // the program takes the mouse, and the user did not say no
    bool mouse_usable = false;  // ... and the terminal reports one
    bool mouse_on = false;      // reporting is switched on in the terminal now
    // What a signal handler writes, which may not allocate: fixed buffers
    // so that the handler never reads memory that is being reallocated.
    std::array<char, 256> restore{};
    std::size_t restore_length = 0;
    std::array<std::array<char, 24>, screen_rows> row_starts{};  // the cursor to the start of each row
    std::array<char, 32> leave_own_screen{};
    std::array<char, screen_rows * (screen_cols * 3 + 2)> last_text{};  // the last frame as UTF-8 lines
    std::size_t last_text_length = 0;
    bool batch = false;
    bool own_screen_wanted = false;
    // Drawing on a screen of the run's own, so that the shell's screen comes
    // back as it was; otherwise the last frame stays in view.
    bool own_screen = false;
    bool on_own_screen = false;  // the terminal shows that screen now
};

TerminalState state;
// Lock-free, so a signal handler may use them; seen in order across threads.
std::atomic<int> resized{0};           // the size changed since the last frame
std::atomic<int> ending{0};            // a signal handler has given the terminal back
std::atomic<int> stopping{0};          // given back for a stop, until the run goes on
std::atomic<pid_t> drawing_thread{0};  // the thread drawing a frame, 0 for none

// PC colour number to the ANSI colour number of the same colour.
constexpr std::array<int, 8> ansi_of_pc = {0, 4, 2, 6, 1, 5, 3, 7};

// DECSCUSR-style shape numbers: the PC cursor blinks.
constexpr int blinking_block = 1;
constexpr int blinking_underline = 3;
constexpr int terminal_default = 0;

// Button presses and the wheel, reported in xterm's SGR form, which has no
// limit on the column and cannot be mistaken for typed text.
constexpr std::string_view mouse_reporting_on = "\x1b[?1000h\x1b[?1006h";
constexpr std::string_view mouse_reporting_off = "\x1b[?1006l\x1b[?1000l";

// Everything, however often the terminal takes only part, or a signal comes between.
void send(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = ::write(state.fd, bytes.data(), bytes.size());
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return;  // the terminal is gone; reading from it will say so
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
}

void add_mouse(std::string& out, bool on) {
    if (!state.mouse_usable || state.mouse_on == on) return;
    out += on ? mouse_reporting_on : mouse_reporting_off;
    state.mouse_on = on;
}

// A delay such as "$<5>" that some descriptions ask for after a sequence is
// for a padding routine to make; bytes sent without it must not carry it.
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

std::string capability(const char* name) {
    const char* cap = tigetstr(name);
    if (cap == nullptr || cap == reinterpret_cast<const char*>(-1)) return {};
    return without_padding(cap);
}

std::string with_parameter(const std::string& cap, int value) {
    return cap.empty() ? std::string() : without_padding(tiparm(cap.c_str(), value));
}

// Colours as ANSI numbers where the terminal sets them so, else in the PC's
// own order; bright foregrounds as such on a terminal of sixteen colours, else bold.
Look look_of(Attr attr, const std::string& ansi_fore, const std::string& ansi_back, const std::string& pc_fore,
             const std::string& pc_back, int colours) {
    Look look;
    look.blink = attr.blink();
    const int fg = attr.fore();
    const int bg = attr.back();
    const bool sixteen = colours >= 16;
    if (!ansi_fore.empty() && !ansi_back.empty() && colours >= 8) {
        const int fore = ansi_of_pc[static_cast<std::size_t>(fg & 7)] + (sixteen && fg >= 8 ? 8 : 0);
        look.fore = with_parameter(ansi_fore, fore);
        look.back = with_parameter(ansi_back, ansi_of_pc[static_cast<std::size_t>(bg)]);
        look.bold = !sixteen && fg >= 8;
    } else if (!pc_fore.empty() && !pc_back.empty() && colours >= 8) {
        look.fore = with_parameter(pc_fore, sixteen ? fg : fg & 7);
        look.back = with_parameter(pc_back, bg);
        look.bold = !sixteen && fg >= 8;
    } else {
        look.bold = fg >= 8;
        look.reverse = bg != 0;
    }
    return look;
}

void prepare_controls() {
    Controls& c = state.controls;
    c = Controls{};
    // The character set that sgr0 may also select is never changed here.
    c.reset = capability("sgr0");
    if (c.reset.starts_with("\x1b(B")) c.reset.erase(0, 3);
    c.bold = capability("bold");
    c.blink = capability("blink");
    c.reverse = capability("rev");
    const std::string ansi_fore = capability("setaf"), ansi_back = capability("setab");
    const std::string pc_fore = capability("setf"), pc_back = capability("setb");
    const int colours = tigetnum("colors");
    for (int byte = 0; byte < 256; ++byte)
        c.looks[static_cast<std::size_t>(byte)] =
            look_of(Attr{static_cast<std::uint8_t>(byte)}, ansi_fore, ansi_back, pc_fore, pc_back, colours);
    const std::string address = capability("cup"), column = capability("hpa"), right = capability("cuf");
    c.moves.resize(screen_rows * screen_cols);
    for (int row = 0; row < screen_rows; ++row)
        for (int col = 0; col < screen_cols; ++col)
            c.moves[static_cast<std::size_t>(row * screen_cols + col)] = without_padding(tiparm(address.c_str(), row, col));
    for (int n = 0; n < screen_cols; ++n) {
        c.to_column[static_cast<std::size_t>(n)] = with_parameter(column, n);
        if (n > 0) c.right[static_cast<std::size_t>(n)] = with_parameter(right, n);
    }
    c.row_home = capability("cr");
    c.line_down = capability("cud1");
    // Only where the line feed moves down and nothing else, as these modes make it.
    if (c.line_down != "\n") c.line_down.clear();
    c.corner_scrolls = tigetflag("am") == 1 && tigetflag("xenl") != 1;

    Extras& e = state.extras;
    e = Extras{};
    e.clear_all = capability("clear");
    e.ring = capability("bel");
    if (e.ring.empty()) e.ring.assign(1, '\a');
    e.colours_off = capability("op");
    e.attributes_off = c.reset;
    e.own_screen_on = capability("smcup");
    e.own_screen_off = capability("rmcup");
    e.visibility = {capability("civis"), capability("cnorm"), capability("cvvis")};
}

void prepare_cursor_styles() {
    state.styles = {};
    const std::string set_style = capability("Ss");
    if (set_style.empty()) return;
    state.styles.block = with_parameter(set_style, blinking_block);
    state.styles.underline = with_parameter(set_style, blinking_underline);
    // Style 0 gives back the user's own cursor; Se is a fixed shape on xterm.
    state.styles.reset = with_parameter(set_style, terminal_default);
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

const std::string& row_start(int row) { return state.controls.moves[static_cast<std::size_t>(row * screen_cols)]; }

// Attributes off and the cursor visible in the terminal's own style, as the
// end of a run leaves them.
void prepare_restore() {
    state.row_starts = {};
    for (int row = 0; row < screen_rows; ++row) {
        const std::string& move = row_start(row);
        auto& start = state.row_starts[static_cast<std::size_t>(row)];
        if (move.size() < start.size()) std::memcpy(start.data(), move.c_str(), move.size() + 1);
    }
    std::string bytes;
    for (const std::string_view part : {std::string_view(state.extras.attributes_off), std::string_view(state.extras.visibility[1]),
                                        std::string_view(state.styles.reset), state.mouse_usable ? mouse_reporting_off : std::string_view()})
        bytes.append(part);
    state.restore_length = std::min(bytes.size(), state.restore.size());
    std::copy_n(bytes.begin(), state.restore_length, state.restore.begin());
    state.leave_own_screen = {};
    const std::string& leave = state.extras.own_screen_off;
    if (leave.size() < state.leave_own_screen.size()) std::memcpy(state.leave_own_screen.data(), leave.c_str(), leave.size() + 1);
}

void add_own_screen(std::string& out) {
    if (!state.own_screen || state.on_own_screen) return;
    out += state.extras.own_screen_on;
    state.on_own_screen = true;
}

// The frame just drawn as the lines a signal handler prints once the shell's
// screen is back; line feeds that only go down need a carriage return.
void keep_last_text() {
    Screen shown;
    shown.cells = state.shown;
    std::size_t length = 0;
    for (const char ch : screen_as_text(shown)) {
        if (length + 2 > state.last_text.size()) break;
        if (ch == '\n') state.last_text[length++] = '\r';
        state.last_text[length++] = ch;
    }
    state.last_text_length = length;
}

void take_size() {
    winsize size{};
    int rows = 0, cols = 0;
    if (ioctl(state.fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        rows = size.ws_row;
        cols = size.ws_col;
    } else {
        rows = std::max(tigetnum("lines"), 0);
        cols = std::max(tigetnum("cols"), 0);
    }
    state.controls.rows = rows;
    state.controls.cols = cols;
}

// Whatever the terminal holds is forgotten: the next frame starts from a
// cleared screen in the terminal's own colours.
void forget_terminal() {
    state.shown_valid = false;
    state.pen.forget();
    state.visibility_sent = -1;
}

void use_utf8_locale() {
    std::setlocale(LC_ALL, "");
    const char* codeset = nl_langinfo(CODESET);
    if (codeset == nullptr || std::strcmp(codeset, "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

void draw_too_small() {
    std::string& out = state.frame;
    out.clear();
    // The notice takes keys only; the terminal keeps its own text selection.
    add_mouse(out, false);
    forget_terminal();
    add_own_screen(out);
    out += state.extras.attributes_off;
    out += state.extras.clear_all;
    const Controls& c = state.controls;
    const auto notice = size_notice(c.cols, c.rows);
    for (std::size_t i = 0; i < notice.size() && i < screen_rows; ++i) {
        const int row = static_cast<int>(i);
        add_move(c, state.pen, row, 0, out);
        // Where the bottom-right cell scrolls the screen, it stays empty.
        const bool corner = c.corner_scrolls && row == c.rows - 1;
        out += std::string_view(notice[i]).substr(0, static_cast<std::size_t>(c.cols - (corner ? 1 : 0)));
        state.pen.row = state.pen.col = -1;
    }
    send(out);
    state.pen.forget();
}

void add_cursor(std::string& out, CursorShape shape) {
    const int visibility = shape == CursorShape::hidden                            ? 0
                           : shape == CursorShape::solid && !state.styles.usable() ? 2
                                                                                   : 1;
    if (visibility != 0) add_move(state.controls, state.pen, state.model->row - 1, state.model->col - 1, out);
    if (visibility != state.visibility_sent) {
        // Each visible mode comes from the normal one, as the descriptions define them.
        if (visibility == 2 && state.visibility_sent != 1) out += state.extras.visibility[1];
        out += state.extras.visibility[static_cast<std::size_t>(visibility)];
        state.visibility_sent = visibility;
    }
    if (!state.styles.usable() || shape == CursorShape::hidden) return;
    if (state.cursor_sent_valid && state.cursor_sent == shape) return;
    out += shape == CursorShape::solid ? state.styles.block : state.styles.underline;
    state.cursor_sent = shape;
    state.cursor_sent_valid = true;
}

void draw_cells() {
    std::string& out = state.frame;
    out.clear();
    add_own_screen(out);
    const bool whole = !state.shown_valid;
    if (whole) {
        // Cleared in the terminal's own colours, whatever it paints a clear with.
        out += state.extras.attributes_off;
        out += state.extras.clear_all;
        state.pen.forget();
        state.pen.row = state.pen.col = 0;
    }
    add_changed_cells(state.controls, state.pen, state.model->cells, state.shown, whole, out);
    state.shown_valid = true;
    add_cursor(out, state.model->cursor);
    add_mouse(out, true);
    send(out);
    if (state.own_screen) keep_last_text();
}

// A batch program does not take a terminal that cannot show its screen.
bool known_too_small(int fd) {
    winsize size{};
    if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return false;
    return size.ws_row < screen_rows || size.ws_col < screen_cols;
}

// Keys one at a time, unechoed and as typed: Return as CR, Ctrl-S and Ctrl-Q
// as keys, not a pause of the screen; Ctrl-C still a signal, and the keys
// typed before it kept. Line feeds sent go down only.
termios program_modes(termios modes) {
    modes.c_iflag &= ~static_cast<tcflag_t>(ICRNL | IXON | IXOFF);
    modes.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
    modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    modes.c_lflag |= ISIG | NOFLSH;
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    return modes;
}

void release_tty() {
    if (state.fd >= 0) ::close(state.fd);
    state.fd = -1;
}

NoTerminal take_tty(bool batch) {
    state.fd = ::open("/dev/tty", O_RDWR | O_CLOEXEC);
    if (state.fd < 0) return NoTerminal::not_in_foreground;
    NoTerminal lack = NoTerminal::none;
    if (!isatty(state.fd) || !detail::in_foreground(state.fd) || tcgetattr(state.fd, &state.shell_modes) != 0)
        lack = NoTerminal::not_in_foreground;
    else if (batch && known_too_small(state.fd))
        lack = NoTerminal::too_small;
    if (lack != NoTerminal::none) release_tty();
    return lack;
}

// Whether the terminal type `term` can be drawn on: a type described here
// that can place the cursor ("dumb" cannot). Its description stays loaded.
NoTerminal type_problem(const char* term) {
    if (term == nullptr || *term == '\0') return NoTerminal::type_unset;
    int found = 0;
    // A failed lookup that found the entry means a hardcopy type: known, but no screen.
    if (setupterm(term, state.fd, &found) != OK) return found == 1 ? NoTerminal::type_unusable : NoTerminal::type_unknown;
    if (!capability("cup").empty()) return NoTerminal::none;
    del_curterm(cur_term);
    return NoTerminal::type_unusable;
}

// The shell's modes and the terminal's own look; the cursor where `place` puts it.
void give_back(std::string& out) {
    add_mouse(out, false);
    out += state.extras.attributes_off;
    out += state.extras.colours_off;
    out += state.extras.visibility[1];
    out += state.styles.reset;
}

// A frame that the pacer is drawing is let finish, so that the bytes sent
// from a handler do not land inside one of its control sequences; then the
// shell gets the terminal with the last frame in view and the cursor below it;
// from a screen of the run's own, the shell's screen with the last frame
// printed below it when the run `ends`, none for a stop.
void give_back_from_signal(bool ends) {
    const pid_t self = gettid();
    const timespec pause{0, 1'000'000};
    for (int waited = 0; waited < 100; ++waited) {
        const pid_t drawer = drawing_thread.load();
        if (drawer == 0 || drawer == self) break;
        nanosleep(&pause, nullptr);
    }
    const bool own = state.on_own_screen;
    if (own) {
        (void)!write(state.fd, state.leave_own_screen.data(), std::strlen(state.leave_own_screen.data()));
        state.on_own_screen = false;
    } else {
        const auto& start = state.row_starts[static_cast<std::size_t>(state.shown_valid ? row_after_content(state.shown) : screen_rows - 1)];
        (void)!write(state.fd, start.data(), std::strlen(start.data()));
    }
    (void)!write(state.fd, state.restore.data(), state.restore_length);
    // In the terminal's own colours, as the shell prints.
    if (own && ends && state.shown_valid) (void)!write(state.fd, state.last_text.data(), state.last_text_length);
    tcsetattr(state.fd, TCSANOW, &state.shell_modes);
}

// A stop leaves the shell's modes and look on the terminal; the program goes
// on with its own and the screen drawn whole again, once in the foreground;
// in the background its next read stops it anew.
void on_stop(int sig);

void handle_stops() { detail::catch_stops(on_stop); }

void on_stop(int sig) {
    const int saved_errno = errno;
    // With a child in view the shell's modes are on already, and the child keeps its screen.
    const bool drawn = state.open && !state.suspended && !ending;
    // No frame starts after the shell's look is sent, so none lands on the shell's screen.
    if (drawn) stopping = 1;
    if (drawn) give_back_from_signal(false);
    detail::stop_by_default(sig, on_stop);
    // Continued.
    if (drawn && detail::in_foreground(state.fd)) {
        tcsetattr(state.fd, TCSANOW, &state.program_modes);
        // The next frame draws it all, as after a resize: the shell drew meanwhile.
        state.mouse_on = false;
        resized = 1;
    }
    stopping = 0;
    errno = saved_errno;
}

}  // namespace

NoTerminal open(const Screen& screen_model, bool batch) {
    NoTerminal lack = take_tty(batch);
    if (lack != NoTerminal::none) return lack;
    lack = type_problem(std::getenv("TERM"));
    if (lack != NoTerminal::none) {
        release_tty();
        return lack;
    }
    use_utf8_locale();
    prepare_controls();
    take_size();
    if (batch && !big_enough()) {
        del_curterm(cur_term);
        release_tty();
        return NoTerminal::too_small;
    }
    state.program_modes = program_modes(state.shell_modes);
    tcsetattr(state.fd, TCSANOW, &state.program_modes);
    prepare_cursor_styles();
    state.mouse_usable = state.mouse_wanted && !capability("kmous").empty();
    state.mouse_on = false;
    state.batch = batch;
    state.own_screen = state.own_screen_wanted && !batch && !state.extras.own_screen_on.empty() && !state.extras.own_screen_off.empty();
    state.on_own_screen = false;
    state.last_text_length = 0;
    prepare_restore();
    state.model = &screen_model;
    forget_terminal();
    state.cursor_sent_valid = false;
    state.suspended = false;
    resized = 0;
    ending = 0;
    state.open = true;
    handle_stops();
    return NoTerminal::none;
}

void want_mouse(bool wanted) { state.mouse_wanted = wanted; }

void want_own_screen(bool wanted) { state.own_screen_wanted = wanted; }

bool mouse_reported() { return state.mouse_usable; }

bool big_enough() { return state.controls.rows >= screen_rows && state.controls.cols >= screen_cols; }

void show() {
    if (!state.open || state.suspended) return;
    // Announced before the check, so that a handler either sees this frame or stops it.
    drawing_thread = gettid();
    if (ending || stopping) {
        drawing_thread = 0;
        return;
    }
    if (resized) {
        resized = 0;
        take_size();
        forget_terminal();
    }
    if (big_enough())
        draw_cells();
    else
        draw_too_small();
    drawing_thread = 0;
}

int read_byte(int timeout_ms) {
    if (!state.open) return -2;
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
    if (state.open && !state.suspended) send(state.extras.ring);
}

void suspend() {
    if (!state.open || state.suspended) return;
    show();
    // The child starts at the bottom row in the terminal's own look and cursor.
    std::string out;
    add_move(state.controls, state.pen, std::max(state.controls.rows, 1) - 1, 0, out);
    give_back(out);
    send(out);
    tcsetattr(state.fd, TCSADRAIN, &state.shell_modes);
    state.suspended = true;
}

void resume() {
    if (!state.open || !state.suspended) return;
    state.suspended = false;
    tcsetattr(state.fd, TCSADRAIN, &state.program_modes);
    // Keys typed while the child ran were meant for it, or typed blind: none is a command here.
    tcflush(state.fd, TCIFLUSH);
    take_size();
    forget_terminal();
    state.cursor_sent_valid = false;
    show();
}

LastScreen close() {
    if (!state.open) return LastScreen::as_text;
    state.suspended = false;
    show();
    const bool drawn = state.shown_valid;  // the cells, not the notice
    std::string out;
    give_back(out);
    LastScreen last = LastScreen::in_view;
    if (state.on_own_screen) {
        out += state.extras.own_screen_off;
        state.on_own_screen = false;
        last = drawn ? LastScreen::as_text : LastScreen::dropped;
    } else if (drawn) {
        out += row_start(row_after_content(state.shown));
    } else {
        // The notice says nothing once the run is over; the shell goes on at the top.
        out += state.extras.clear_all;
        last = state.batch ? LastScreen::as_text : LastScreen::dropped;
    }
    send(out);
    tcsetattr(state.fd, TCSADRAIN, &state.shell_modes);
    state.open = false;
    del_curterm(cur_term);
    release_tty();
    return last;
}

void note_resize() { resized = 1; }

bool resize_pending() { return resized != 0; }

void restore_from_signal() {
    ending = 1;
    if (!state.open || state.fd < 0) return;
    if (state.suspended) {
        // A child program's screen is in view, which it may have left in its own modes;
        // the child is ended by now, and the shell's screen comes back.
        if (state.on_own_screen) (void)!write(state.fd, state.leave_own_screen.data(), std::strlen(state.leave_own_screen.data()));
        state.on_own_screen = false;
        (void)!write(state.fd, state.restore.data(), state.restore_length);
        tcsetattr(state.fd, TCSANOW, &state.shell_modes);
        return;
    }
    give_back_from_signal(true);
}

}  // namespace pc::terminal
