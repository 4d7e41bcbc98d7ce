// Buffered files.
//
// A BufferedFile is a file handle with its own buffer, text-mode line-end conversion
// (LF written as CR LF; when reading, CR LF counts as one line feed), character and integer
// reading, and a device mode in which the name "COM1", "COM2", "LPT1"-"LPT4" or
// "PAR1"-"PAR4" sends the bytes to a serial or printer port (base/port.h).
#pragma once

#include <cstddef>
#include <cstdint>

// Mode bits.
enum : uint16_t {
    BF_READ = 0,
    BF_WRITE = 1,
    BF_READ_WRITE = 2,
    BF_ACCESS_MASK = 3,   // 3 is refused
    BF_APPEND = 4,
    BF_BINARY = 8,
    BF_NO_OPEN = 16,      // the handle was not opened by bf_open (no open, no close)
    BF_PORT = 32,         // set by bf_open when the name is a port
};

struct BufferedFile {
    int handle;           // file handle, or the port number for a port
    uint16_t mode;
    uint16_t size;        // buffer size in bytes
    int16_t status;       // -1 after a read that met end of file or failed, else 0
    char* start;          // buffer start
    char* current;        // reading: next unread byte; writing: end of pending output
    char* end;            // reading: end of data; writing: start + size
    bool char_device;     // the handle is a character device (flush after every write)
    bool writing;         // the buffer holds output (start..current pending), not input
};

// Opens a file or a port; null on failure (also for access 3 or a buffer below 2 bytes).
// Read opens an existing file; write with append opens at the end creating the file
// (every write goes to the end); write alone creates or truncates; read-write opens or
// creates (positioned at the end with append). With BF_NO_OPEN nothing is opened and the
// handle is -1; bf_open_handle wraps a handle that is already open.
BufferedFile* bf_open(const char* name, uint16_t mode, uint16_t buffer_size);
// A buffered file on an open handle. bf_close closes that handle unless mode has
// BF_NO_OPEN (e.g. for the standard handles).
BufferedFile* bf_open_handle(int handle, uint16_t mode, uint16_t buffer_size);
// Flushes, closes the handle (not for BF_NO_OPEN or a port) and frees the record.
// 0 when the final write or the close failed. After a failed close the handle is released
// anyway and the record is kept; a second bf_close frees it.
int bf_close(BufferedFile* f);
// Copies up to the next line feed into buf (at most cap - 1 bytes and a NUL; the rest of a
// longer line is skipped), drops the LF and, unless binary, a CR in front of it.
// Characters after the last line feed of a file are not returned. 1, or 0 at end of file.
int bf_read_line(BufferedFile* f, char* buf, size_t cap);
// Writes count bytes (LF as CR LF unless binary). 1, or 0 on a short write.
int bf_write(BufferedFile* f, const void* bytes, size_t count);
int bf_write_text(BufferedFile* f, const char* text);
// Reads up to count bytes as they are stored (no line-end conversion) into bytes. Returns
// the count read: less than count at end of file or after a read error (status then -1).
size_t bf_read(BufferedFile* f, void* bytes, size_t count);
// When bf_flush writes.
enum BfFlush : int {
    BF_FLUSH_WHEN_FULL = 0,   // nothing while the buffer has room
    BF_FLUSH_ALL = 1,         // every pending byte
};
// Writes pending bytes as `when` says. 0 when fewer bytes were written than pending.
int bf_flush(BufferedFile* f, BfFlush when);
// 1 when unread data is available, else reads the next buffer-full; 0 when nothing came.
int bf_fill(BufferedFile* f);
int bf_seek(BufferedFile* f, int32_t offset);
int32_t bf_tell(BufferedFile* f);
bool bf_eof(BufferedFile* f);
bool bf_eoln(BufferedFile* f);
// Next character without / with consuming it; LF reads as a blank, end of file as 4.
int bf_peek_char(BufferedFile* f);
int bf_get_char(BufferedFile* f);
int bf_skip_char(BufferedFile* f);
int bf_skip_line(BufferedFile* f);
// Skips blanks and line ends, then reads an optionally signed decimal; status 0 when a
// number was read, else -1 and the value 0. At most 11 characters are collected.
int32_t bf_read_integer(BufferedFile* f);
int bf_status(BufferedFile* f);
