// Record files: files of fixed-length text records read and written through a record
// buffer, with fields taken from or put into the buffer at a 1-based column.
//
// Kinds: 0 random (record + CR LF, record n at (n - 1) x (length + 2)), 1 sequential write
// (trimmed record + CR LF), 2 read-only text stream, 3 device (output to a port, trimmed
// record + CR LF), 4 binary fixed length (record n at (n - 1) x length). In the buffer a
// record is always blank-padded to its length and followed by a NUL.
//
// Errors while reading a field are fatal: they are logged with the record and position
// and the program ends with a non-zero exit code.
#pragma once

#include <cstdint>

#include "base/cfg.h"
#include "base/fs.h"


enum : uint8_t {
    RF_RANDOM = 0,
    RF_SEQUENTIAL = 1,
    RF_STREAM = 2,
    RF_DEVICE = 3,
    RF_BINARY = 4,
    RF_KIND_MASK = 7,
    RF_ACCESS_SHIFT = 3,     // bits 3-4
    RF_OPEN = 0x20,
    RF_MODIFIED = 0x40,
    RF_SEEK_PENDING = 0x80,
};

struct RecordFile {
    char* name;              // lower-cased file name (heap string)
    uint8_t flags;           // kind | access << 3 | state bits
    TextStream* stream;      // kind 2
    int handle;              // file handle; port number for kind 3 (-1: no port)
    char* buffer;            // from rf_new_buffer, attached by rf_open
    int16_t length;          // characters of a record
    int16_t column;          // 1-based column of the next field
    int32_t record;          // 1-based number of the record the next read or write reaches
    int32_t seek_offset;     // byte offset of a pending seek
    bool write_failed;       // a record could not be written whole since the open
    char* opened;            // heap string: the file opened in place of the named one (a new
                             // file that takes its name once complete); null: the named file
};

// Constructors; the qualifier ("/access:ronly", "/access:append", "/param:none") is cut off
// the name, which is stored lower-cased.
RecordFile* rf_new_random(const char* name);
RecordFile* rf_new_binary(const char* name);
RecordFile* rf_new_sequential(const char* name);
RecordFile* rf_new_stream(const char* name);     // null when the file does not exist
RecordFile* rf_new_device(const char* name);
// The longest record: the column, held in 16 bits, runs up to length + 1.
constexpr int RF_MAX_LENGTH = INT16_MAX - 1;

// A buffer of length + 2 bytes whose first length + 1 bytes are blanks (null above
// RF_MAX_LENGTH).
char* rf_new_buffer(int length);
// Frees the name, the buffer and the descriptor (closing the file when open).
void rf_free(RecordFile* f);
// Makes a record file of the target's name, not yet open, open the new file beside the
// target that r was begun with (base/fs.h) instead, its messages still naming the target.
// Nothing changes when r writes the target directly. False when out of memory.
bool rf_write_beside(RecordFile* f, const FsReplacement& r);

// Opens the file of the kind (a device's name must be a whole port name, "COM1" .. "LPT4",
// "PAR1" .. "PAR4") and attaches the buffer of length + 2 bytes (1 .. RF_MAX_LENGTH). 1, or 0 on failure. The descriptor
// owns the buffer from this call on, also when the open fails (rf_free frees it); a buffer
// attached earlier is freed. An open descriptor refuses the call and takes nothing.
int rf_open(RecordFile* f, char* buffer, int length);
// Writes a modified buffer, then closes. 1, or 0 when a record write since the open failed
// (CXE006 was logged then) or closing the file failed (CXE005 is logged).
int rf_close(RecordFile* f);

// Sets the record number (at least 1) and a pending seek done by the next read or write;
// returns the byte offset. For a stream, n is a value of rf_position.
int32_t rf_seek_record(RecordFile* f, int32_t n);
// The record number; for a stream its byte offset + 1.
int32_t rf_position(RecordFile* f);
// Sets the column, kept within 1 .. length + 1.
void rf_set_column(RecordFile* f, int column);
int rf_column(RecordFile* f);
char* rf_buffer(RecordFile* f);
int rf_kind(RecordFile* f);
int rf_access(RecordFile* f);

// 1, or 0 at end of file or on error. A short last record is blank-padded; a text line
// longer than the record is cut (the rest of the line is skipped). Kind 3 reads nothing.
int rf_read_record(RecordFile* f);
// The character at the column (reading the next record first when past the record);
// 0x1A at end of file.
int rf_next_char(RecordFile* f);
// Skips blanks (reading records as needed), then copies up to the delimiter or the end of
// the record (at most dest_cap - 1 characters); a delimiter other than a blank is consumed.
char* rf_get_string(char* dest, size_t dest_cap, RecordFile* f, char delimiter);
// Copies count characters from the column on (no blank skipping), at most to the end of the
// record and dest_cap - 1 characters; the column advances past them.
char* rf_get_chars(char* dest, size_t dest_cap, RecordFile* f, int count);
// Fields of an optionally signed decimal (held at the 32-bit limits) or a real; a field
// that cannot be read is fatal (rf_report_read_error).
int32_t rf_get_integer(RecordFile* f);
float rf_get_real(RecordFile* f);

// Puts a text at the column. A text longer than a record is cut at the record length; one
// that would pass the end of the record goes to column 1 after the record was written.
void rf_put_string(RecordFile* f, const char* text);
// Width -1 (any negative width): a blank and the digits; else right-aligned in width
// columns, or width '*' when the digits do not fit.
void rf_put_integer(RecordFile* f, int32_t value, int width);
// The value in single precision as "%<width>.<decimals>f"; width -1: " %1.<decimals>f".
void rf_put_real(RecordFile* f, double value, int decimals, int width);
void rf_put_char(RecordFile* f, char c);
void rf_clear_record(RecordFile* f);
// Copies up to length characters of text (stopping at its end) into the buffer.
void rf_put_text_at(char* buffer, int column, const char* text, int length);
// 1 on success (0 for a stream, which is read-only). A record that cannot be written whole
// logs "CXE006 - Can't write complete record for <name>" once and returns 0; from then on
// until the file is closed nothing more is written (every later call returns 0), and
// rf_close returns 0. The caller says what was not written, or ends the program when it
// cannot go on. A NUL left in a text record is written as a blank.
int rf_write_record(RecordFile* f);
// 1 when a record write failed since the file was opened.
int rf_write_failed(const RecordFile* f);

// How the entries of an index read (the lookup modes 0-3 of the files that have them).
enum RfIndexMode : int {
    RF_INDEX_TARGET = 0,           // key, target
    RF_INDEX_SKIP = 1,             // key, a number to pass over, target
    RF_INDEX_RELATIVE = 2,         // key, target, and an optional relative position k
    RF_INDEX_SKIP_RELATIVE = 3,    // both
};
// Looks a key up in the sorted index of an indexed record file. Returns the target record
// number (the file positioned to read it), -t for a relative entry (the file positioned k
// records before the entry's successor), 0 when absent or the index is bad. Only index
// records are ever taken for entries; a count, target or relative position that the file
// cannot hold logs "Bad index table".
int32_t rf_find_indexed_record(const char* key, RecordFile* f, RfIndexMode mode);

// Logs a fatal field-read error with the record and position, then ends the program with
// a non-zero exit code.
[[noreturn]] void rf_report_read_error(const char* message, RecordFile* f);

