#include "setup.h"

namespace vx::setup {

// The conference table comes with its own screen; until then it returns at once.
void configconf() {}

}  // namespace vx::setup
