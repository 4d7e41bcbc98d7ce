// Buffered files and port devices.
//
// A BufferedFile is a file handle with its own buffer, text-mode line-end conversion
// (LF written as CR LF; when reading, CR LF counts as one line feed), character and integer
// reading, and a device mode in which the name "COM1", "COM2", "LPT1"-"LPT4" or
// "PAR1"-"PAR4" sends the bytes to a serial or printer port (platform/ports.h).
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

// Port numbers of the whole names "COM1", "COM2", "LPT1"-"LPT4", "PAR1"-"PAR4" (without
// regard to case, an optional ':' behind); "COM1X.pcb" is a file.
constexpr int PORT_COM1 = 0x0000;
constexpr int PORT_COM2 = 0x0001;
constexpr int PORT_LPT1 = 0x0100;
constexpr int PORT_LPT2 = 0x0101;
constexpr int PORT_LPT3 = 0x0110;
constexpr int PORT_LPT4 = 0x0111;

// Time limit for a port write held by XOFF or a busy printer, and for a port read
// (the default of port_timeout_ms).
constexpr int PORT_TIMEOUT_MS = 30000;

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
// Without force: writes nothing while the buffer has room. With force: writes all pending
// bytes. 0 when fewer bytes were written than pending.
int bf_flush(BufferedFile* f, int force);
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

// Serial line settings. A rate <= 0 and negative parity values / non-positive stop or data
// bits leave the setting unchanged. 0 for a printer port or a rate outside the table.
// The stop bits take one bit (stop - 1) and the data bits two (data - 5), as the line
// controller held them.
int port_set_line(int port, int32_t baud, int parity_enable, int even_parity, int stick_parity,
                  int stop_bits, int data_bits);
int port_get_line(int port, int32_t* baud, int* parity_enable, int* even_parity,
                  int* stick_parity, int* stop_bits, int* data_bits);
// Writes to a port; returns the count really written (less after an error or when XOFF
// or a busy device held it longer than the time limit).
int32_t port_write(int port, const void* bytes, int32_t count);
// Reads from a serial port; returns the count read (less after the time limit), -1 on an
// error or for a printer port.
int32_t port_read(int port, void* buf, int32_t count);
// The time limit of port waits in milliseconds (PORT_TIMEOUT_MS until set).
void port_set_timeout_ms(int ms);
int port_timeout_ms();
// The divisor of a baud rate (115200 / rate) from the table, or 0 when not in the table.
int port_divisor(int32_t baud);
