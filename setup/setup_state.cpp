#include "setup_state.h"

namespace vx::setup {

ConfigFile config{};
bool changes_lost = false;
pc::DosFile config_i;
pc::DosFile config_o;
pc::DosFile data_i;
pc::DosFile data_o;

}  // namespace vx::setup
