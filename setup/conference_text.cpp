#include <cstring>
#include <string_view>

#include "conference_table.h"
#include "console.h"
#include "setup.h"
#include "setup_state.h"

namespace vx::setup {

namespace {

// The editor needs the text ended within its field; a field of the file
// that fills every byte is taken as its first n - 1 characters.
template <std::size_t N>
void edit_field(char (&field)[N], int col, int rw) {
    if (std::memchr(field, '\0', N) == nullptr) field[N - 1] = '\0';
    pc::gotoxy(col, rw);
    input(field, static_cast<int>(N), 0, 0);
    pc::setcursortype(pc::CursorShape::hidden);
}

}  // namespace

void get_desc(int rw) { edit_field(state.data.Descript, 22, rw); }

void get_net(int rw) { edit_field(state.data.NetId, 52, rw); }

void netconfig(char* net) {
    char id[sizeof state.data.NetId];
    set_text(id, std::string_view(net, strnlen(net, sizeof id - 1)));
    pc::gotoxy(1, 21);
    color(white, blue);
    pc::cprintf("Current Net: %-9s", shown_text(id).c_str());
    const Range range = ask_range("     NetID From Conf#");
    change_range(range, [&id](ConfigData& record) { set_text(record.NetId, id); });
}

}  // namespace vx::setup
