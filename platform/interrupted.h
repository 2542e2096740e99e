#pragma once
// System calls that a signal interrupts (EINTR) are made again.
#include <cerrno>

namespace pc::detail {

template <typename Call>
auto retry_interrupted(Call call) {
    for (;;) {
        const auto result = call();
        if (result >= 0 || errno != EINTR) return result;
    }
}

}  // namespace pc::detail
