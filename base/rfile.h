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

#include "base/text.h"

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
};

// Constructors; the qualifier ("/access:ronly", "/access:append", "/param:none") is cut off
// the name, which is stored lower-cased.
RecordFile* rf_new_random(const char* name);
RecordFile* rf_new_binary(const char* name);
RecordFile* rf_new_sequential(const char* name);
RecordFile* rf_new_stream(const char* name);     // null when the file does not exist
RecordFile* rf_new_device(const char* name);
// A buffer of length + 2 bytes whose first length + 1 bytes are blanks.
char* rf_new_buffer(int length);
// Frees the name, the buffer and the descriptor (closing the file when open).
void rf_free(RecordFile* f);

int rf_open(RecordFile* f, char* buffer, int length);
int rf_close(RecordFile* f);

int32_t rf_seek_record(RecordFile* f, int32_t n);
int32_t rf_position(RecordFile* f);
void rf_set_column(RecordFile* f, int column);
int rf_column(RecordFile* f);
char* rf_buffer(RecordFile* f);
int rf_kind(RecordFile* f);
int rf_access(RecordFile* f);

// 1, or 0 at end of file or on error.
int rf_read_record(RecordFile* f);
// The character at the column (reading the next record first when past the record);
// 0x1A at end of file.
int rf_next_char(RecordFile* f);
// Skips blanks (reading records as needed), then copies up to the delimiter or the end of
// the record (at most dest_cap - 1 characters); a delimiter other than a blank is consumed.
char* rf_get_string(char* dest, size_t dest_cap, RecordFile* f, char delimiter);
// Copies count characters from the column on (no blank skipping).
char* rf_get_chars(char* dest, size_t dest_cap, RecordFile* f, int count);
int32_t rf_get_integer(RecordFile* f);
float rf_get_real(RecordFile* f);

void rf_put_string(RecordFile* f, const char* text);
void rf_put_integer(RecordFile* f, int32_t value, int width);
void rf_put_real(RecordFile* f, double value, int decimals, int width);
void rf_put_char(RecordFile* f, char c);
void rf_clear_record(RecordFile* f);
void rf_put_text_at(char* buffer, int column, const char* text, int length);
// 1 on success; a short write is fatal (CXE006, exit code 1).
int rf_write_record(RecordFile* f);

// Looks a key up in the sorted index of an indexed record file (modes 0-3). Returns the
// target record number (the file positioned to read it), -t for a relative entry, 0 when
// absent or the index is bad.
int32_t rf_find_indexed_record(const char* key, RecordFile* f, int mode);

// Logs a fatal field-read error with the record and position, then ends the program with
// a non-zero exit code.
[[noreturn]] void rf_report_read_error(const char* message, RecordFile* f);

