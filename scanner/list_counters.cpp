#include <algorithm>
#include <cstring>
#include <vector>

#include "console.h"
#include "scanner.h"
#include "speaker.h"

namespace vx::scan {

namespace {

constexpr std::size_t block = 1 << 16;
// A count is stored in 16 bits; a longer list is stored as the largest count.
constexpr std::int64_t most = 32767;

std::int16_t stored_count(std::int64_t count) { return static_cast<std::int16_t>(std::min(count, most)); }

void report_unopened(std::string_view path) {
    pc::gotoxy(1, 15);
    pc::textattr(pc::attr(pc::light_red, pc::black));
    pc::clreol();
    pc::cputs("Error opening: ");
    pc::cputs(path);
    pc::sound_tone(1000, 250);
}

// Only the first conference that names a list file counts it.
bool named_before(std::unordered_set<std::string>& names, std::string_view path) {
    return !names.emplace(path).second;
}

bool open_list(pc::DosFile& list, std::string_view path, bool text) {
    if (pc::dos_open(list, path, pc::OpenMode::read, text)) return true;
    report_unopened(path);
    // An empty field names no list: nothing for a nightly job to mail about.
    if (!path.empty()) pc::note_file_failure(list, path);
    if (list.unsafe && state.refused_list.empty()) state.refused_list = path;
    return false;
}

// The list opened but cannot be read: the scan ends with this conference.
void report_unread(const pc::DosFile& list, std::string_view path) {
    pc::note_file_failure(list, path);
    state.failed_read = path;
}

// Feeds the text-mode contents of a list to `take`, a block at a time, until
// `take` says the count is full: a longer list changes nothing, however long.
template <typename Take>
void read_text_blocks(pc::DosFile& list, std::string_view path, Take take) {
    static std::vector<char> buffer(block);
    for (;;) {
        const pc::ReadResult got = pc::dos_read(list, buffer.data(), buffer.size());
        if (got.failed()) return report_unread(list, path);
        if (got.num_bytes > 0 && !take(std::string_view(buffer.data(), got.num_bytes))) break;
        if (got.num_bytes < buffer.size()) break;
    }
}

}  // namespace

void count_door_pieces(DoorPieces& pieces, std::string_view text) {
    while (!text.empty()) {
        const auto lf = text.find('\n');
        const std::size_t length = lf == std::string_view::npos ? text.size() : lf;
        const std::size_t run = pieces.column + length;
        pieces.count += static_cast<std::int64_t>(run / door_piece_size);
        pieces.column = run % door_piece_size;
        if (lf == std::string_view::npos) break;
        ++pieces.count;  // the piece that the LF ends
        pieces.column = 0;
        text.remove_prefix(lf + 1);
    }
}

std::int16_t rdblt(std::string_view bltfile) {
    if (named_before(state.seen.bulletins, bltfile)) return 0;
    pc::DosFile list;
    if (!open_list(list, bltfile, false)) return 0;
    // Whole records only: the size the open found tells, nothing needs reading.
    const std::int64_t size = pc::dos_size_when_opened(list);
    if (size < 0) report_unread(list, bltfile);
    pc::dos_close(list);
    return stored_count(std::max<std::int64_t>(size, 0) / static_cast<std::int64_t>(blt_record_size));
}

std::int16_t rddir(std::string_view dirfile) {
    if (named_before(state.seen.directories, dirfile)) return 0;
    pc::DosFile list;
    if (!open_list(list, dirfile, true)) return 0;
    std::int64_t length = 0;
    read_text_blocks(list, dirfile, [&](std::string_view text) {
        length += static_cast<std::int64_t>(text.size());
        return length < most * static_cast<std::int64_t>(dir_record_size);
    });
    pc::dos_close(list);
    return stored_count(length / static_cast<std::int64_t>(dir_record_size));
}

std::int16_t rddor(std::string_view doorfile) {
    if (named_before(state.seen.doors, doorfile)) return 0;
    pc::DosFile list;
    if (!open_list(list, doorfile, true)) return 0;
    DoorPieces pieces;
    read_text_blocks(list, doorfile, [&](std::string_view text) {
        count_door_pieces(pieces, text);
        return pieces.count < most;
    });
    pc::dos_close(list);
    return stored_count(pieces.count);
}

}  // namespace vx::scan
