/*
 * Turns a short read of the settings into a one-line note, or an empty string when enough bytes
 * came.
 */
#include "settings_file.h"

#include "records.h"

namespace vx {

std::string short_settings_note(std::size_t bytes_read, std::size_t bytes_wanted) {
    if (bytes_read >= bytes_wanted) return {};
    return "VORNEX.CFG holds " + std::to_string(bytes_read) + " bytes, not " + std::to_string(sizeof(ConfigFile)) +
           ": the settings from there on are cut or empty; vornex-setup writes it whole";
}

}  // namespace vx
