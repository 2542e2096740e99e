/*
 * Reads standard input by its descriptor and hands failures back as values: an errno beside a zero
 * count, or a message.
 */
#include "standard_input.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "interrupted.h"

namespace pc {

ReadResult read_standard_input(void* buffer, std::size_t n) {
    const ssize_t got = detail::retry_interrupted([&] { return ::read(STDIN_FILENO, buffer, n); });
    if (got < 0) return {0, errno};
    return {static_cast<std::size_t>(got), 0};
}

std::string standard_input_unreadable() {
    struct stat info{};
    if (fstat(STDIN_FILENO, &info) != 0) return std::strerror(errno);
    // Only a folder is turned away; other kinds of input pass.
    return S_ISDIR(info.st_mode) ? "is a folder" : "";
}

}  // namespace pc
