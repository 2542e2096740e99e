#include "standard_input.h"

#include <unistd.h>

#include "interrupted.h"

namespace pc {

ReadResult read_standard_input(void* buffer, std::size_t n) {
    const ssize_t got = detail::retry_interrupted([&] { return ::read(STDIN_FILENO, buffer, n); });
    if (got < 0) return {0, errno};
    return {static_cast<std::size_t>(got), 0};
}

}  // namespace pc
