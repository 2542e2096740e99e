#pragma once

namespace pc {

// A tone on the PC speaker; here one ring of the terminal's bell, never a wait.
void sound_tone(int hz, int ms);

}  // namespace pc
