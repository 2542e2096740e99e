// Holds a lock of the folder it runs in until its standard input ends, and
// says its process id on standard output once it holds it:
//   lock-holder                  the read lock, as a vornex stopped in the middle of its run
//   lock-holder --write PROGRAM  the writer's lock and the change lock, as PROGRAM stopped
//                                in the middle of a write, named PROGRAM in VORNEX.LCK
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "data_lock.h"
#include "run_state.h"

int main(int argc, char** argv) {
    const bool writing = argc == 3 && std::string_view(argv[1]) == "--write";
    if (argc != 1 && !writing) {
        std::fprintf(stderr, "usage: lock-holder [--write PROGRAM]\n");
        return 2;
    }
    if (writing) {
        pc::detail::run_state().program = argv[2];
        pc::LockHolder holder;
        std::string why;
        if (pc::take_writer_lock(holder, why) != pc::LockState::taken) return 1;
    }
    const pc::ChangeLock change(writing);
    if (!change.held) return 1;
    std::printf("%d\n", static_cast<int>(getpid()));
    std::fflush(stdout);
    char byte;
    while (read(0, &byte, 1) > 0) {
    }
    return 0;
}
