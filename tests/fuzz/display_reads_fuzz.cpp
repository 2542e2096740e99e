// Display-file bytes read in pieces that end where the input says, as a pipe
// or a slow disk hands them on: the rows, notes and colours must come out as
// they do from the whole text read at once, however a line, a "%" line or an
// "@X" code is cut. Input: one byte, the count of piece sizes (of 16 at most);
// that many sizes of two bytes, little-endian, taken in turn and round again;
// then the text. The folder holds the text as C:\SELF and C:\OTHER, as for
// the display-code target.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "display_screen.h"
#include "fuzz_scratch.h"

namespace {

bool same(const vx::view::Document& a, const vx::view::Document& b) {
    if (a.cells != b.cells || a.notes != b.notes || a.items.size() != b.items.size()) return false;
    for (std::size_t i = 0; i < a.items.size(); ++i) {
        const auto &x = a.items[i], &y = b.items[i];
        if (x.mark != y.mark || x.line_end != y.line_end || x.width != y.width || x.first != y.first || x.repeat != y.repeat)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t count = std::min<std::size_t>(bytes[0] % 17, (size - 1) / 2);
    std::vector<std::size_t> pieces;
    for (std::size_t i = 0; i < count; ++i) pieces.push_back(1 + (bytes[1 + 2 * i] | std::size_t{bytes[2 + 2 * i]} << 8));
    const std::size_t start = 1 + 2 * count;
    const std::string text(reinterpret_cast<const char*>(bytes + start), size - start);
    vx::fuzz::put_file("SELF", text);
    vx::fuzz::put_file("OTHER", "%C:\\SELF\r\n" + text);
    const std::string self = (vx::fuzz::scratch() / "SELF").string();
    const pc::DateTime when{2024, 3, 5, 9, 7, 3};

    std::size_t at = 0, turn = 0;
    vx::view::ByteSource source{[&](char* buffer, std::size_t n) {
                                    std::size_t take = std::min(n, text.size() - at);
                                    if (!pieces.empty()) take = std::min(take, pieces[turn++ % pieces.size()]);
                                    std::memcpy(buffer, text.data() + at, take);
                                    at += take;
                                    return pc::ReadResult{take, 0};
                                },
                                self, text.size(), {}};
    vx::view::DocumentSink pieced;
    vx::view::interpret_stream(source, pieced, when);
    if (!same(pieced.doc, vx::view::interpret_file(text, self, when))) std::abort();
    return 0;
}
