#pragma once
// A disk for tests that makes one chosen call of the file layer fail, as a
// dying disk or a dropped network share does. Not part of any program.
#include <array>
#include <functional>
#include <string_view>

namespace pc::faulty_disk {

enum class Call { open, read, write, fsync, rename, close };
inline constexpr std::array<Call, 6> every_call = {Call::open,  Call::read,   Call::write,
                                                   Call::fsync, Call::rename, Call::close};
std::string_view name_of(Call call);

// From now on the file layer's calls are counted, and the `nth` call of kind
// `failing` (counting from 1) fails with EIO; with 0 none fails.
void start(Call failing = Call::open, int nth = 0);
// The calls of `call` made since the start.
int calls(Call call);
// Whether the chosen call was made, and so failed.
bool fault_made();
// `seen` is called after each call of the file layer, with its kind.
void watch(std::function<void(Call)> seen);
// Opens with O_TMPFILE are refused, as on a file system without it.
void refuse_unnamed_files(bool refuse);
// The system's own calls again.
void stop();

}  // namespace pc::faulty_disk
