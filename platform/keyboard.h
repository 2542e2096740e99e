#pragma once

namespace pc {

// One key byte without echo: an ordinary key as its byte, an extended key
// as 0 and then, on the next call, its PC code. Input that has ended ends
// the run with status 1.
int read_key();
// The same, echoing an ordinary key at the cursor.
int read_key_echo();

}  // namespace pc
