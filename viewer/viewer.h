#pragma once
// vornex-view: a display file as the BBS's callers see it.
#include <string>

namespace vx::view {

struct ViewOptions {
    bool no_pause = false;
    bool html = false;
    std::string file;
};

// Reads the arguments. Returns -1 when the viewer is to run, else the exit
// status: 0 after --help or --version, 2 after a usage line on standard error.
int parse_view_arguments(int argc, char** argv, ViewOptions& options);

// Shows the file; 0, or 1 after a line on standard error.
int view_main(const ViewOptions& options);

// Shows `prompt` on the terminal and waits for a key: false when the reader
// chose to stop (q, Esc or Ctrl-C). Without a terminal to ask, goes on.
bool pause_for_key(const std::string& prompt);

// From now on Ctrl-C, SIGTERM or SIGHUP give the terminal back as it was
// (modes and colours) before the viewer ends.
void guard_terminal();

}  // namespace vx::view
