#pragma once
// DOS files: binary or text mode, 32-bit positions, whole-file replacement.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

enum class OpenMode {
    read,         // an existing file, read only
    read_write,   // an existing file, read and write
    create,       // created, or emptied when it exists
    create_keep,  // created when missing, never emptied; read and write
    replace,      // written beside the old file, renamed over it by close
};

struct DosFile {
    int fd = -1;
    OpenMode mode = OpenMode::read;
    bool text = false;        // DOS text mode: CR dropped and Ctrl-Z ends on reading, LF as CR LF on writing
    bool failed = false;      // a write went wrong; close reports it
    bool text_ended = false;  // a Ctrl-Z was met
    std::string why;          // the reason the open or a write failed, for the standard-error line
    std::string host_path;
    std::string temp_path;    // the new file of a replacement
    std::uint64_t pos = 0;    // next byte of the file (raw, in text mode)
    std::vector<char> in;     // bytes read ahead, from file offset in_start
    std::uint64_t in_start = 0;
    std::string out;          // bytes to write, from file offset out_start
    std::uint64_t out_start = 0;
};

// Opens a DOS-named file; false when it cannot be, a folder included.
bool dos_open(DosFile& file, std::string_view dos_name, OpenMode mode, bool text = false);
// Reads up to n bytes; fewer means the end of the data was reached.
std::size_t dos_read(DosFile& file, void* buffer, std::size_t n);
// Writes n bytes (LF as CR LF in text mode); false once any write failed.
bool dos_write(DosFile& file, std::string_view bytes);
void dos_seek(DosFile& file, std::uint32_t offset);
// The size of the file in bytes, or -1.
std::int64_t dos_size(DosFile& file);
// Writes out what is pending; a replacement is synced and renamed over the
// old file. False when anything on the way failed: the old file then stays.
bool dos_close(DosFile& file);
// Closes without completing a replacement: the old file stays as it was.
void dos_abandon(DosFile& file);

// Notes the standard-error line of a file that failed: its DOS name, the host
// path it resolved to (or why it resolved to none) and the reason.
void note_file_failure(const DosFile& file, std::string_view dos_name);

}  // namespace pc
