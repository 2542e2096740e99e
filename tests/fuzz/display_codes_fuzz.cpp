// Arbitrary display-file bytes through the interpreter and both looks. The
// scratch folder is drive C: and holds the input as C:\SELF and C:\OTHER, so
// "%" lines can name files that name each other.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "display_screen.h"
#include "fuzz_scratch.h"
#include "render.h"

namespace {

// Every ESC the terminal gets opens one of the viewer's own sequences.
bool only_own_escapes(const std::string& ansi) {
    for (std::size_t at = ansi.find('\x1b'); at != std::string::npos; at = ansi.find('\x1b', at + 1)) {
        if (ansi.compare(at, 4, "\x1b[0;") != 0 && ansi.compare(at, 4, "\x1b[0m") != 0 &&
            ansi.compare(at, 3, "\x1b[H") != 0 && ansi.compare(at, 4, "\x1b[2J") != 0)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(bytes), size);
    // The viewer writes no file, so the folder holds these two alone and stays
    // as it was; a folder changed that moment is listed again at every lookup.
    vx::fuzz::put_file("SELF", text);
    vx::fuzz::put_file("OTHER", "%C:\\SELF\r\n" + text);
    const auto doc = vx::view::interpret_file(text, (vx::fuzz::scratch() / "SELF").string(), {2024, 3, 5, 9, 7, 3});
    for (const auto& item : doc.items)
        if (item.width > vx::view::screen_columns || item.first + item.width > doc.cells.size()) std::abort();
    for (const bool paged : {false, true})
        for (const auto& piece : vx::view::render_ansi(doc, paged))
            if (!only_own_escapes(piece)) std::abort();
    if (vx::view::render_html(doc, "fuzz").find("<script") != std::string::npos) std::abort();
    return 0;
}
