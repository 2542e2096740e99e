#pragma once
// DOS files: binary or text mode, whole-file replacement, and one view of a
// file's bytes for every handle the program has open on it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

// What root must know of a file before it uses it (anyone else uses any file).
enum class Trust {
    covered,        // reached only through folders and links that root alone controls
    chooses_paths,  // that, and root's alone, as its contents choose other paths (the settings, the conference list)
    named,          // named by the user himself, on the command line: used as it is
};

enum class OpenMode {
    read,         // an existing file, read only
    read_write,   // an existing file, read and write
    create,       // created, or emptied when it exists
    create_keep,  // created when missing, never emptied; read and write
    replace,      // written beside the old file, renamed over it by close
};

// A handle. Its read-ahead and pending writes are kept by the platform under
// `fd`, so a copy of a DosFile is the same handle, as a DOS handle number is.
struct DosFile {
    int fd = -1;
    OpenMode mode = OpenMode::read;
    bool text = false;        // DOS text mode: CR dropped and Ctrl-Z ends on reading, LF as CR LF on writing
    bool text_ended = false;  // a Ctrl-Z was met
    std::string why;          // why the open, a read, a write or the close failed, for the standard-error line
    std::string host_path;    // the file the DOS name resolved to; empty when it resolved to none
    bool unsafe = false;      // root refused it: another user controls something on its way
    std::uint64_t pos = 0;    // next byte of the file (raw, in text mode)
};

// Opens a DOS-named file; false when it cannot be, with `why` set.
// - Only a regular file opens. The check is made without blocking, on the open
//   descriptor, so a FIFO, a device or a folder is refused at once.
// - `create` and `replace` refuse a file that is the same as one the program has
//   open (same device and inode, or same host path), before anything is written.
// - A new file gets mode 0666 less the umask. A replacement keeps the old file's
//   mode, and its owner and group where the process may set them; when the name
//   is a symbolic link, the file the link points to is replaced and the link
//   stays. A hard link to the old file keeps the old contents.
// - The path is walked from "/" a folder at a time, and every later step (the
//   open, the new file of a replacement, its rename) is made in the folder
//   the walk holds, never by name again.
// - Run as root, unless `trust` is `named`, every folder on the way must be
//   root's and written by no other user (a sticky folder of root's, such as
//   /tmp, only on the way to another), every link root's in such a folder,
//   and a `chooses_paths` file root's and written by root alone; otherwise the
//   open is refused with `unsafe` set and `why` saying what to do.
// A handle that is still open is abandoned first.
bool dos_open(DosFile& file, std::string_view dos_name, OpenMode mode, bool text = false,
              Trust trust = Trust::covered);
// What a read gave: the bytes placed, and the errno of a read that failed (0
// when the end of the data was reached). A failure is never the end of the data.
struct ReadResult {
    std::size_t num_bytes = 0;
    int error = 0;
    bool failed() const { return error != 0; }
};
// The same for a file named by its host path, as a command line names it.
bool host_open(DosFile& file, const std::string& host_path, OpenMode mode, bool text = false,
               Trust trust = Trust::named);
// Reads up to n bytes; fewer without an error means the end of the data was
// reached. A failed read sets `why`. Every read sees every earlier write
// through any handle of the program on that file.
[[nodiscard]] ReadResult dos_read(DosFile& file, void* buffer, std::size_t n);
// Writes n bytes (LF as CR LF in text mode); false once any write failed.
bool dos_write(DosFile& file, std::string_view bytes);
// Positions are 64-bit here, so no record position ever wraps.
void dos_seek(DosFile& file, std::uint64_t offset);
// The size of the file in bytes, or -1.
std::int64_t dos_size(DosFile& file);
// The size it had when it was opened, as the open found it: no further look
// at the file, for a reader that needs no more (0 for a file `create` emptied).
std::int64_t dos_size_when_opened(const DosFile& file);
// Writes out what is pending; a replacement is synced and renamed over the
// old file. False when anything on the way failed: the old file then stays.
bool dos_close(DosFile& file);
// Closes without completing a replacement: the old file stays as it was.
// Bytes written in place are kept.
void dos_abandon(DosFile& file);

// Run as root: why the names in this open file (a display file's "%" lines)
// are not to be followed, as another user may write it; empty when they
// may be, and always for anyone else.
std::string names_not_followed(const DosFile& file);

// The same text for every name of one file: its device and inode, from the
// open handle or from the host path (as written, where nothing is there yet).
std::string file_identity(const DosFile& file);
std::string file_identity(const std::string& host_path);

// Notes the standard-error line of a file that failed: its DOS name, the host
// path it resolved to (or why it resolved to none) and the reason.
void note_file_failure(const DosFile& file, std::string_view dos_name);

}  // namespace pc
