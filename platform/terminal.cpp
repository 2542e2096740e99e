#include "terminal.h"

#include <curses.h>
#include <term.h>

#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cp437.h"

namespace pc::terminal {

namespace {

struct Look {
    attr_t attrs = A_NORMAL;
    short pair = 0;
};

FILE* tty = nullptr;
SCREEN* term_screen = nullptr;
int tty_fd = -1;
const Screen* model = nullptr;
termios shell_modes{};
ScreenImage shown{};
bool shown_valid = false;
std::array<Look, 256> looks{};
std::string crash_restore;  // written by the crash handler, which may not call curses
volatile std::sig_atomic_t resized = 0;
volatile std::sig_atomic_t inside_curses = 0;

// PC colour number to the ANSI colour number of the same colour.
constexpr std::array<short, 8> ansi_of_pc = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                                             COLOR_RED, COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

int put_tty(int c) { return std::fputc(c, tty); }

void prepare_looks() {
    const bool colour = has_colors() && start_color() == OK;
    const bool sixteen = colour && COLORS >= 16 && COLOR_PAIRS >= 128;
    if (colour) assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    for (int attr = 0; attr < 256; ++attr) {
        const int fg = attr & 15;
        const int bg = (attr >> 4) & 7;
        Look look;
        if (attr & 0x80) look.attrs |= A_BLINK;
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
        looks[static_cast<std::size_t>(attr)] = look;
    }
}

void note_crash_restore() {
    crash_restore.clear();
    for (const char* cap : {exit_attribute_mode, cursor_normal}) {
        if (cap != nullptr) crash_restore += cap;
    }
    crash_restore += "\r\n";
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
    std::fflush(tty);
    clearok(curscr, TRUE);
}

void on_resize(int) { resized = 1; }

void on_stop_signal(int sig) {
    // Leave the last screen in view and the terminal as the shell had it.
    if (!inside_curses && term_screen != nullptr) {
        show();
        endwin();
    } else if (tty_fd >= 0) {
        (void)!write(tty_fd, crash_restore.data(), crash_restore.size());
        tcsetattr(tty_fd, TCSANOW, &shell_modes);
    }
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void on_crash_signal(int sig) {
    if (tty_fd >= 0) {
        (void)!write(tty_fd, crash_restore.data(), crash_restore.size());
        tcsetattr(tty_fd, TCSANOW, &shell_modes);
    }
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void install_handlers() {
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = on_resize;
    sigaction(SIGWINCH, &action, nullptr);
    action.sa_flags = SA_RESETHAND;
    action.sa_handler = on_stop_signal;
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaction(sig, &action, nullptr);
    action.sa_handler = on_crash_signal;
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigaction(sig, &action, nullptr);
}

void take_new_size() {
    resized = 0;
    winsize size{};
    if (ioctl(tty_fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
        resize_term(size.ws_row, size.ws_col);
    clearok(curscr, TRUE);
    shown_valid = false;
}

void use_utf8_locale() {
    std::setlocale(LC_ALL, "");
    const char* codeset = nl_langinfo(CODESET);
    if (codeset == nullptr || std::strcmp(codeset, "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

void draw_too_small() {
    erase();
    char text[96];
    std::snprintf(text, sizeof text, "This screen needs 80 x 25; the terminal is %d x %d.", COLS, LINES);
    mvaddnstr(0, 0, text, COLS);
    refresh();
    shown_valid = false;
}

void draw_cells() {
    for (int row = 0; row < screen_rows; ++row) {
        for (int col = 0; col < screen_cols; ++col) {
            const auto index = static_cast<std::size_t>(row * screen_cols + col);
            const Cell cell = model->cells[index];
            if (shown_valid && shown[index] == cell) continue;
            const Look& look = looks[cell.attr];
            wchar_t text[2] = {static_cast<wchar_t>(cp437_glyphs[cell.ch]), L'\0'};
            cchar_t cc;
            setcchar(&cc, text, look.attrs, look.pair, nullptr);
            mvadd_wch(row, col, &cc);
            shown[index] = cell;
        }
    }
    shown_valid = true;
    curs_set(model->cursor == CursorShape::hidden ? 0 : model->cursor == CursorShape::solid ? 2 : 1);
    move(model->row - 1, model->col - 1);
    refresh();
}

}  // namespace

bool open(const Screen& screen_model) {
    const char* term = std::getenv("TERM");
    if (term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0) return false;
    tty = std::fopen("/dev/tty", "r+");
    if (tty == nullptr) return false;
    tty_fd = fileno(tty);
    if (!isatty(tty_fd) || tcgetattr(tty_fd, &shell_modes) != 0) {
        std::fclose(tty);
        tty = nullptr;
        tty_fd = -1;
        return false;
    }
    use_utf8_locale();
    term_screen = newterm(nullptr, tty, tty);
    if (term_screen == nullptr) {
        std::fclose(tty);
        tty = nullptr;
        tty_fd = -1;
        return false;
    }
    set_term(term_screen);
    draw_on_normal_screen();
    cbreak();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, FALSE);
    prepare_looks();
    note_crash_restore();
    model = &screen_model;
    shown_valid = false;
    install_handlers();
    return true;
}

bool is_open() { return term_screen != nullptr; }

bool big_enough() { return LINES >= screen_rows && COLS >= screen_cols; }

void show() {
    if (term_screen == nullptr) return;
    inside_curses = 1;
    if (resized) take_new_size();
    if (big_enough())
        draw_cells();
    else
        draw_too_small();
    inside_curses = 0;
}

int read_byte(int timeout_ms) {
    if (term_screen == nullptr) return -2;
    for (;;) {
        pollfd waiting{tty_fd, POLLIN, 0};
        const int ready = poll(&waiting, 1, timeout_ms);
        if (ready < 0) {
            if (errno != EINTR) return -2;
            if (!resized) continue;
            show();
            return -3;
        }
        if (ready == 0) return -1;
        unsigned char byte = 0;
        const ssize_t got = ::read(tty_fd, &byte, 1);
        if (got == 1) return byte;
        if (got < 0 && errno == EINTR) continue;
        return -2;
    }
}

void ring_bell() {
    if (term_screen != nullptr) beep();
}

void suspend() {
    if (term_screen == nullptr) return;
    show();
    def_prog_mode();
    endwin();
}

void resume() {
    if (term_screen == nullptr) return;
    reset_prog_mode();
    clearok(curscr, TRUE);
    shown_valid = false;
    show();
}

void close() {
    if (term_screen == nullptr) return;
    show();
    curs_set(1);
    endwin();
    delscreen(term_screen);
    term_screen = nullptr;
    std::fclose(tty);
    tty = nullptr;
    tty_fd = -1;
}

}  // namespace pc::terminal
