#pragma once
#include <string>
#include <string_view>

namespace pc {

// Runs a program installed beside this one, by name, with no arguments and the
// inherited environment; waits and returns its exit status, or -1 when it
// cannot be started or a signal ended it. The terminal is the child's while it runs.
// The child gets SIGTERM when this program ends, however it ends (kill -9 too),
// so that it never goes on drawing over the shell.
int run_program(std::string_view name);

// What went wrong with the last run_program that did not return 0, for the
// standard-error line: "/opt/vornex/gleantor: No such file or directory",
// "/opt/vornex/gleantor was ended by signal 9 (Killed)", "/opt/vornex/gleantor
// ended with exit status 1". Empty after a run that returned 0.
std::string last_run_failure();

}  // namespace pc
