/*
 * Builds one line from the DOS name, the host path in parentheses and the reason, the last two
 * only when known, for note_failure.
 */
#include <string>

#include "dos_file.h"
#include "dos_path.h"
#include "session.h"

namespace pc {

void note_file_failure(const DosFile& file, std::string_view dos_name) {
    std::string line = dos_name.empty() ? std::string("\"\"") : std::string(dos_name);  // an empty field shows as such
    if (!file.host_path.empty()) line += " (" + file.host_path + ")";
    if (!file.why.empty()) line += ": " + file.why;
    note_failure(line);
}

}  // namespace pc
