#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace pc {

// An open file a child is given across its exec, and the environment entry
// ("NAME=5") that tells it which descriptor it is.
struct HandedFile {
    int fd = -1;
    std::string variable;
};

// Runs a program installed beside this one, by name, with no arguments and the
// inherited environment; waits and returns its exit status, or -1 when it
// cannot be started or a signal ended it. The terminal is the child's while it runs.
// The child gets SIGTERM when this program ends, however it ends (kill -9 too),
// so that it never goes on drawing over the shell.
// With `handed`, that descriptor stays open in the child alone and its entry
// is added to the child's environment.
int run_program(std::string_view name, const HandedFile* handed = nullptr);

// Run as root: why the program `name` beside this one would not be run, as
// another user controls it or the way to it; empty when it would be, and for
// anyone else. "…/gleantor: root does not use it: the folder … belongs to …"
std::string program_refusal(std::string_view name);

// What went wrong with the last run_program that did not return 0, for the
// standard-error line: "/opt/vornex/gleantor: No such file or directory",
// "/opt/vornex/gleantor was ended by signal 9 (Killed)", "/opt/vornex/gleantor
// ended with exit status 1". Empty after a run that returned 0.
std::string last_run_failure();

// What the last program run wrote to standard error, a line each. Its screen
// had the terminal and this one's took it back, so the caller passes them on.
std::vector<std::string> last_run_messages();

// Whether the last run_program started its program, which may then have
// failed or been ended by a signal.
bool last_run_started();

}  // namespace pc
