#pragma once
// The conference table's routines, shared by the files that draw it, move
// through it and change ranges of it.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "colour.h"
#include "colour_code.h"
#include "records.h"

namespace vx::setup {

void configure();
// Clears the screen and draws the fixed lines and up to 20 records of block
// `pg` on; the row below the last record drawn.
int showconfinfo(int pg);
// `data` as one table row from the cursor on.
void onscreen();
void colline(int row);
// The table cursor of column `col` (1-7) in `row`, and its removal, which
// puts back what the row of `data` holds there.
void go_to(int col, int row);
void put_chr(int col, int row);
// The table column (1-7) whose cell, or the frame left of it, is at screen
// column `x`; 0 outside the table.
int column_at(int x);
// The record of row `rw` of the screen of block `pg`, into or from `data`.
void getconfinfo(int pg, int rw);
void putconfinfo(int pg, int rw);

// Reads record `number` into `data`; false, `data` untouched, when the file
// holds no whole record there.
bool read_record(std::int32_t number);
// The same into `into`, with `data` and the record it came from left alone.
bool peek_record(std::int32_t number, ConfigData& into);
// Whole records in the file, a short remainder not counted.
std::int32_t record_count();
// How long a write of the table waits for readers: far longer than any
// whole menu run takes.
inline constexpr std::chrono::seconds reader_patience{3};
// Writes `data` back as record `number`, the record it was last read from;
// anything else is left unwritten. False when a reader kept the file past
// the write's patience: the write is lost, told as a failed write is.
bool write_record(std::int32_t number);
// A write refused by the lock: "`why`; `what` is not saved" for standard
// error, and the run told that changes were lost.
void note_refused_write(const std::string& why, const std::string& what);
// Shows on row 21, with the tone, that a write since the last call failed.
void report_lost_writes();
// The same for writes that failed only as the file was closed; waits for a
// key, as the screen gives way at once.
void report_failed_close();

// Row 21's range prompt: `label` then the first number, " to Conf#" then the
// last; each field holds as many digits as the last record's number, at least four.
struct Range {
    std::int32_t first, last;
};
Range ask_range(const char* label);
// Reads, changes and writes back every record of the range that the file
// holds, as one change: a reader sees all of it or none. When readers keep
// the lock past the patience of a write, nothing is changed.
void change_range(Range range, const std::function<void(ConfigData&)>& change);

// F9's prompt on row 21 and its search from the record after `current` on
// (-1: from the first), `current` read as `data` holds it: the record to go
// to, or -1 when the sysop left the prompt with Esc or nothing matched, which
// the tone tells.
std::int32_t find_conference(std::int32_t current);

// F8: the whole menu as the generator would write it now, with record
// `current` (-1: none) as `data` holds it, unsaved edits and all, shown a
// screen at a time as the viewer shows it until Esc; then the screen as it
// was. Nothing is written.
void preview_menu(std::int32_t current);

// `?`: the table's keys over rows 1 to 20 until any key, which does nothing
// else; then the screen as it was.
void show_table_keys();

}  // namespace vx::setup
