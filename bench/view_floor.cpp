// The floors the viewer is measured against, in one small program:
//   view-floor ansi FILE     a minimal streaming converter: an "@X" code to SGR
//                            only when the colour changes, code page 437 to
//                            UTF-8 from a table, one buffered write
//   view-floor html FILE     the same as a page: one span per colour run
//   view-floor page-floor PAGE   the bytes of PAGE with one span per colour run,
//                            a two-character class, and the default colour bare
//   view-floor peak CMD...   runs CMD (output to /dev/null) and prints its peak
//                            resident memory in KiB
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "cp437.h"

namespace {

constexpr std::size_t block = std::size_t{1} << 16;

struct Out {
    std::array<char, 2 * block> buffer;
    std::size_t size = 0;
    void put(std::string_view bytes) {
        std::memcpy(buffer.data() + size, bytes.data(), bytes.size());
        size += bytes.size();
        if (size >= block) flush();
    }
    void flush() {
        if (size > 0) (void)!write(STDOUT_FILENO, buffer.data(), size);
        size = 0;
    }
};

struct Glyph {
    std::array<char, 8> bytes{};
    std::size_t size = 0;
    std::string_view text() const { return {bytes.data(), size}; }
};

int hex(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    return -1;
}

std::array<Glyph, 256> glyph_table(bool html) {
    std::array<Glyph, 256> table;
    for (int b = 0; b < 256; ++b) {
        const char ch = static_cast<char>(b);
        const std::string glyph = pc::cp437_to_utf8(std::string_view(&ch, 1), true);
        std::string_view text = glyph;
        if (html && ch == '&') text = "&amp;";
        if (html && ch == '<') text = "&lt;";
        if (html && ch == '>') text = "&gt;";
        if (ch == '\n') text = "\n";
        table[static_cast<std::size_t>(b)].size = text.copy(table[static_cast<std::size_t>(b)].bytes.data(), 8);
    }
    return table;
}

std::string sgr(int attr) {
    static constexpr int ansi[] = {0, 4, 2, 6, 1, 5, 3, 7};
    const int fore = attr & 15;
    return "\x1b[" + std::to_string((fore >= 8 ? 90 : 30) + ansi[fore & 7]) + ";" +
           std::to_string(40 + ansi[attr >> 4 & 7]) + "m";
}

std::string span(int attr) {
    char tag[24];
    std::snprintf(tag, sizeof tag, "<span class=%02x>", attr);
    return attr == 0x07 ? std::string() : tag;
}

int convert(const char* path, bool html) {
    const int fd = open(path, O_RDONLY);
    if (fd < 0) return 1;
    const auto glyphs = glyph_table(html);
    std::array<std::string, 256> codes;
    for (int attr = 0; attr < 256; ++attr) codes[static_cast<std::size_t>(attr)] = html ? span(attr) : sgr(attr);
    static Out out;
    if (html) out.put("<pre>");
    int colour = 0x07, pending = -1;
    static std::array<char, block + 4> chunk;
    std::size_t kept = 0;  // bytes of a code cut by the end of the last read, moved to the front
    for (ssize_t got; (got = read(fd, chunk.data() + kept, block)) > 0;) {
        const unsigned char* in = reinterpret_cast<const unsigned char*>(chunk.data());
        const std::size_t end = kept + static_cast<std::size_t>(got);
        std::size_t i = 0;
        char* o = out.buffer.data() + out.size;
        for (; i < end; ++i) {
            const unsigned char ch = in[i];
            if (ch == '@') {
                if (end - i < 4) break;
                if (in[i + 1] == 'X' && hex(static_cast<char>(in[i + 2])) >= 0 && hex(static_cast<char>(in[i + 3])) >= 0) {
                    pending = hex(static_cast<char>(in[i + 2])) * 16 + hex(static_cast<char>(in[i + 3]));
                    i += 3;
                    continue;
                }
            }
            if (ch == '\r') continue;
            if (pending >= 0 && pending != colour) {
                if (html && colour != 0x07) o = std::copy_n("</span>", 7, o);
                const std::string& code = codes[static_cast<std::size_t>(pending)];
                o = std::copy(code.begin(), code.end(), o);
                colour = pending;
            }
            pending = -1;
            std::memcpy(o, glyphs[ch].bytes.data(), 8);
            o += glyphs[ch].size;
            if (static_cast<std::size_t>(o - out.buffer.data()) >= block) {
                out.size = static_cast<std::size_t>(o - out.buffer.data());
                out.flush();
                o = out.buffer.data();
            }
        }
        out.size = static_cast<std::size_t>(o - out.buffer.data());
        kept = end - i;
        std::memmove(chunk.data(), chunk.data() + i, kept);
    }
    if (html) out.put(colour != 0x07 ? "</span></pre>\n" : "</pre>\n");
    out.flush();
    close(fd);
    return 0;
}

// The page as its own runs would be written at the least: everything outside
// the spans as it is, each run of one colour once, in one span of a
// two-character class, the default colour bare; a line end joins the runs
// on either side of it when they have one colour.
int page_floor(const char* path) {
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return 1;
    std::string page;
    std::array<char, block> chunk;
    for (std::size_t got; (got = std::fread(chunk.data(), 1, chunk.size(), file)) > 0;) page.append(chunk.data(), got);
    std::fclose(file);
    constexpr std::string_view open_tag = "<span class=", close_tag = "</span>";
    constexpr std::size_t per_run = open_tag.size() + 3 + close_tag.size();
    std::size_t bytes = 0, runs = 0;
    std::string last_class, current;
    for (std::size_t i = 0; i < page.size();) {
        if (page.compare(i, open_tag.size(), open_tag) == 0) {
            const std::size_t end = page.find('>', i);
            current = page.substr(i + open_tag.size(), end - i - open_tag.size());
            i = end + 1;
            continue;
        }
        if (page.compare(i, close_tag.size(), close_tag) == 0) {
            current.clear();
            i += close_tag.size();
            continue;
        }
        if (page[i] != '\n' && current != last_class) {
            if (!current.empty()) ++runs;
            last_class = current;
        }
        ++bytes;
        ++i;
    }
    std::printf("%zu %zu\n", page.size(), bytes + runs * per_run);
    return 0;
}

int peak(char** argv) {
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execvp(argv[0], argv);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) < 0) return 1;
    std::printf("%ld\n", usage.ru_maxrss);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view mode = argc > 2 ? argv[1] : "";
    if (mode == "ansi" || mode == "html") return convert(argv[2], mode == "html");
    if (mode == "page-floor") return page_floor(argv[2]);
    if (mode == "peak") return peak(argv + 2);
    std::fprintf(stderr, "usage: view-floor ansi|html FILE | page-floor PAGE | peak CMD...\n");
    return 2;
}
