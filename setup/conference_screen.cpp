#include <algorithm>
#include <iterator>
#include <new>

#include "conference_table.h"
#include "console.h"
#include "hangup_save.h"
#include "keyboard.h"
#include "session.h"
#include "setup.h"
#include "setup_state.h"
#include "speaker.h"

namespace vx::setup {

namespace {

struct Table {
    // Block of the screen's first record; always even. Wider than the 16 bits of
    // old, so that every record a 32-bit position reaches has its screen.
    std::int32_t page = 0;
    std::int16_t row = 1;       // screen row of the current record
    std::int16_t col = 1;       // table column of the marked cell
    std::int16_t scrlines = 0;  // records on the screen; 0: no current record
    WorkingColour colour;
    bool done = false;
};

bool has_record(const Table& t) { return t.scrlines > 0; }

void redraw(Table& t) { t.scrlines = static_cast<std::int16_t>(showconfinfo(t.page) - 1); }

void plain_colour(Table& t) { t.colour = WorkingColour{}; }

// F1 to F4: a step of the working colour, painted into the marked cell at once.
template <void (*step)(WorkingColour&)>
void paint_step(Table& t) {
    step(t.colour);
    pcbcolor(t.col, t.colour.forec, t.colour.backc);
}

// F5, F6 and F7 change the file behind the screen: the record goes first and
// the table is drawn and read again afterwards, so their changes show.
void edit_boxes(Table& t) {
    putconfinfo(t.page, t.row);
    paintbox();
    redraw(t);
    getconfinfo(t.page, t.row);
}
void paint_range(Table& t) {
    putconfinfo(t.page, t.row);
    paintmany(t.colour.forec, t.colour.backc, t.col);
    redraw(t);
    getconfinfo(t.page, t.row);
}
void assign_netids(Table& t) {
    putconfinfo(t.page, t.row);
    char net[sizeof state.data.NetId];
    set_text(net, text_of(state.data.NetId));
    netconfig(net);
    redraw(t);
    getconfinfo(t.page, t.row);
}

void move_row(Table& t, int step) {
    put_chr(t.col, t.row);
    putconfinfo(t.page, t.row);
    plain_colour(t);
    const int row = t.row + step;
    t.row = static_cast<std::int16_t>(row < 1 ? t.scrlines : row > t.scrlines ? 1 : row);
    getconfinfo(t.page, t.row);
}
void move_up(Table& t) { move_row(t, -1); }
void move_down(Table& t) { move_row(t, +1); }

void move_col(Table& t, int step) {
    put_chr(t.col, t.row);
    plain_colour(t);
    const int col = t.col + step;
    t.col = static_cast<std::int16_t>(col < 1 ? 7 : col > 7 ? 1 : col);
}
void move_left(Table& t) { move_col(t, -1); }
void move_right(Table& t) { move_col(t, +1); }

std::int32_t current_number(const Table& t) { return 10 * static_cast<std::int32_t>(t.page) + t.row - 1; }

// Home, End and F9 reach any record of the file, and move as the arrow keys
// do: the record left is written, the working colour starts again.
void move_to(Table& t, std::int32_t number) {
    if (number < 0) return;
    const std::int32_t page = number / 20 * 2;
    const bool new_screen = !has_record(t) || page != t.page;
    if (has_record(t)) {
        put_chr(t.col, t.row);
        putconfinfo(t.page, t.row);
    }
    plain_colour(t);
    t.page = page;
    t.row = static_cast<std::int16_t>(number % 20 + 1);
    if (new_screen) redraw(t);
    // The file may have shrunk behind the table.
    t.row = std::min(t.row, std::max<std::int16_t>(t.scrlines, 1));
    if (has_record(t)) getconfinfo(t.page, t.row);
}
void go_home(Table& t) {
    if (record_count() > 0) move_to(t, 0);
}
void go_end(Table& t) { move_to(t, record_count() - 1); }
void find(Table& t) { move_to(t, find_conference(has_record(t) ? current_number(t) : -1)); }
void preview(Table& t) { preview_menu(has_record(t) ? current_number(t) : -1); }

void turn_page(Table& t, int blocks) {
    if (has_record(t)) putconfinfo(t.page, t.row);
    t.page += blocks;
    t.row = 1;
    redraw(t);
    if (has_record(t)) getconfinfo(t.page, t.row);
}
void page_up(Table& t) {
    if (t.page > 0) turn_page(t, -2);
}
void page_down(Table& t) {
    if (state.dataeof == 0) turn_page(t, +2);
}

// A click moves the table cursor as the arrow keys would; the wheel pages.
void click_cell(Table& t, const pc::MouseEvent& click) {
    const int col = column_at(click.col);
    if (col == 0 || click.row < 1 || click.row > t.scrlines) return;
    if (click.row == t.row && col == t.col) return;
    if (click.row != t.row)
        move_row(t, click.row - t.row);
    else
        move_col(t, 0);
    t.col = static_cast<std::int16_t>(col);
}
void on_mouse(Table& t) {
    const auto event = pc::mouse_event();
    if (!event) return;
    switch (event->kind) {
    case pc::MouseEvent::Kind::wheel_up: page_up(t); break;
    case pc::MouseEvent::Kind::wheel_down: page_down(t); break;
    case pc::MouseEvent::Kind::click: if (has_record(t)) click_cell(t, *event); break;
    }
}

void edit_text(Table& t) {
    if (t.col == 3)
        get_desc(t.row);
    else if (t.col == 4)
        get_net(t.row);
    else
        pc::sound_tone(200, 100);
}

void quit(Table& t) {
    // Keeps the painting and text edits made to the record under the cursor.
    if (has_record(t)) putconfinfo(t.page, t.row);
    t.done = true;
}

using pc::Key;

struct KeyAction {
    Key key;
    void (*act)(Table&);
    bool needs_record;  // a screen past the last record has none to act on
};

constexpr KeyAction extended_actions[] = {
    {Key::f1, paint_step<fore_down>, true}, {Key::f2, paint_step<fore_up>, true},
    {Key::f3, paint_step<back_down>, true}, {Key::f4, paint_step<back_up>, true},
    {Key::f5, edit_boxes, true},  {Key::f6, paint_range, true},   {Key::f7, assign_netids, true},
    {Key::up, move_up, true},     {Key::pgup, page_up, false},    {Key::left, move_left, true},
    {Key::right, move_right, true}, {Key::down, move_down, true}, {Key::pgdn, page_down, false},
    // Ours: keys that the DOS table left doing nothing.
    {Key::home, go_home, false},  {Key::end, go_end, false},      {Key::f8, preview, false},
    {Key::f9, find, false},
    {Key::mouse, on_mouse, false},
};

void act(Table& t, void (*action)(Table&), bool needs_record) {
    if (!needs_record || has_record(t)) action(t);
}

void handle_key(Table& t) {
    const int k = pc::read_key();
    if (k == 0) {
        const pc::Key ext = pc::extended_key(pc::read_key());
        const auto* hit = std::find_if(std::begin(extended_actions), std::end(extended_actions),
                                       [ext](const KeyAction& a) { return a.key == ext; });
        if (hit != std::end(extended_actions)) act(t, hit->act, hit->needs_record);
    } else if (k == pc::enter_key) {
        act(t, edit_text, true);
    } else if (k == pc::esc_key) {
        quit(t);
    } else if (k == '?') {
        show_table_keys();
    }
}

}  // namespace

void configure() {
    pc::setcursortype(pc::CursorShape::hidden);
    Table t;
    // A dropped session keeps the row being edited, as Esc would.
    const pc::SaveOnHangup save([&t] { quit(t); });
    redraw(t);
    if (has_record(t)) {
        go_to(t.col, t.row);
        getconfinfo(t.page, t.row);
    }
    do {
        // Caught here, where the record being edited can still be saved.
        try {
            handle_key(t);
        } catch (const std::bad_alloc&) {
            pc::end_run_out_of_memory();
        }
        if (has_record(t)) {
            colline(t.row);
            go_to(t.col, t.row);
        }
        end_passing_message();
        report_lost_writes();
    } while (!t.done);
    color(light_grey, black);
    pc::clrscr();
}

void configconf() {
    const bool in = pc::dos_open(state.data_i, "VORNEX.DAT", pc::OpenMode::read_write);
    const bool out = pc::dos_open(state.data_o, "VORNEX.DAT", pc::OpenMode::read_write);
    if (!in || !out) {
        pc::out("\n\nCan't find VORNEX.DAT!\n");
        pc::note_file_failure(in ? state.data_o : state.data_i, "VORNEX.DAT");
        pc::dos_close(state.data_i);
        pc::dos_close(state.data_o);
        return;
    }
    configure();
    pc::dos_close(state.data_i);
    if (!pc::dos_close(state.data_o)) {
        pc::note_file_failure(state.data_o, "VORNEX.DAT");
        report_failed_close();
    }
}

}  // namespace vx::setup
