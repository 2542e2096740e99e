#pragma once
// The keyboard: the keys the program reads, one byte at a time.
#include <optional>

#include "keys.h"

namespace pc {

// The event of the key just read when that was 0 and then Key::mouse; none
// after any other key, so a program that ignores the mouse loses nothing.
std::optional<MouseEvent> mouse_event();

// One key byte without echo: an ordinary key as its byte, an extended key
// as 0 and then, on the next call, its PC code. Input that has ended ends
// the run with status 1.
int read_key();
// Whether a key is there to read, waiting up to `timeout_ms` for one. On the
// test bench, whether its script has one left; none left ends the script.
bool key_ready(int timeout_ms);
// The same, echoing an ordinary key at the cursor.
int read_key_echo();
// One key read as read_key reads it, for a program that shows no screen and
// asks for a key now and then (a pager's pause): its first byte, 0 for an
// extended key or one the PC has no code for (Ctrl-Up), with the rest of it and of the keys typed with it forgotten;
// -1 when the input has ended.
int read_one_key();

}  // namespace pc
