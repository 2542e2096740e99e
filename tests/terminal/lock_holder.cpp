// Holds the read lock of the folder it runs in, as a vornex stopped in the
// middle of its run does, until its standard input ends; says its process id
// on standard output once it holds it.
#include <unistd.h>

#include <cstdio>

#include "data_lock.h"

int main() {
    const pc::ChangeLock reading(false);
    if (!reading.held) return 1;
    std::printf("%d\n", static_cast<int>(getpid()));
    std::fflush(stdout);
    char byte;
    while (read(0, &byte, 1) > 0) {
    }
    return 0;
}
