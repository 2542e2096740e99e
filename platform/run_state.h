#pragma once
// State shared by the platform's own files; the programs never see it.
#include "session.h"

namespace pc::detail {

enum class StdoutRoute { real, screen, bench };

struct RunState {
    StdoutRoute route = StdoutRoute::real;
    bool terminal = false;
    bool stdout_failed = false;
    TestBench* bench = nullptr;
};

RunState& run_state();
// Called after every change of the screen; shows a frame now and then.
void screen_changed();

}  // namespace pc::detail
