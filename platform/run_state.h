#pragma once
// State shared by the platform's own files; the programs never see it.
#include <string>
#include <vector>

#include "session.h"

namespace pc::detail {

enum class StdoutRoute { real, screen, bench };

struct RunState {
    StdoutRoute route = StdoutRoute::real;
    bool terminal = false;
    bool stdout_failed = false;
    TestBench* bench = nullptr;
    std::string program = "vornex";      // opens every standard-error line
    std::vector<std::string> failures;   // standard-error lines not written yet
};

RunState& run_state();
// Called after every change of the screen; shows a frame now and then.
void screen_changed();

}  // namespace pc::detail
