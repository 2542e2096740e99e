#pragma once
#include <string_view>

namespace pc {

// Runs a program installed beside this one, by name, with no arguments and the
// inherited environment; waits and returns its exit status, or -1 when it
// cannot be started. The terminal is the child's while it runs.
int run_program(std::string_view name);

}  // namespace pc
