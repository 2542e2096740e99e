#pragma once
// Standard input as a stream of bytes, for a program used as a filter.
#include <cstddef>
#include <string>

#include "dos_file.h"

namespace pc {

// Reads up to n bytes from standard input; 0 bytes without an error is its end.
[[nodiscard]] ReadResult read_standard_input(void* buffer, std::size_t n);
// Why standard input is no stream of text to read (closed, or a folder);
// empty when it may be read.
std::string standard_input_unreadable();

}  // namespace pc
