#include "setup.h"

namespace vx::setup {

// The box editor comes with its own screen; until then it returns at once.
void paintbox() {}

}  // namespace vx::setup
