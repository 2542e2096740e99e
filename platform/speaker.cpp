#include "speaker.h"

#include "run_state.h"
#include "terminal.h"

namespace pc {

void sound_tone(int hz, int ms) {
    auto& state = detail::run_state();
    if (state.bench != nullptr) state.bench->tones.push_back({hz, ms});
    if (state.terminal) terminal::ring_bell();
}

}  // namespace pc
