#include "speaker.h"

#include "devices.h"
#include "run_state.h"
#include "terminal.h"

namespace pc {

void sound_tone(int hz, int ms) {
    auto& state = detail::run_state();
    if (const BenchCalls* bench = devices().bench) bench->tone(hz, ms);
    if (state.terminal) {
        const auto lock = detail::hold_screen();
        terminal::ring_bell();
    } else if (state.stdout_terminal) {
        // A plain terminal still hears the tone, in its place among the messages.
        detail::write_stdout("\a");
    }
}

}  // namespace pc
