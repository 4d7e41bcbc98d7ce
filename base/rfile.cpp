// Record files and the sorted-index lookup.
#include "base/rfile.h"

#include <cfloat>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/elog.h"
#include "base/fs.h"
#include "base/mem.h"
#include "base/num.h"
#include "base/port.h"
#include "base/text.h"
#include "platform/ascii.h"
#include "platform/files.h"
#include "platform/ports.h"
#include "platform/process.h"

namespace {

// Copies s into memory from mem_alloc with a terminating NUL; the caller releases it with
// mem_dispose. Null when the allocation fails.
char* heap_string(const std::string& s) {
    char* p = static_cast<char*>(mem_alloc(s.size() + 1));
    if (!p) return nullptr;
    std::memcpy(p, s.data(), s.size());
    p[s.size()] = '\0';
    return p;
}

// The common constructor: the name is lower-cased and a trailing qualifier ("/access:..."
// or "/param:...") cut off; the access is `with` when the qualifier is the kind's own.
RecordFile* rf_new(const char* name, int kind, const char* qualifier, int with, int without) {
    // The whole name is lower-cased, so the qualifiers match in any case, and the stored name is
    // lower case too.
    std::string n = name ? name : "";
    for (char& c : n) c = ascii_lower(c);
    int access = without;
    size_t cut = std::string::npos;
    // Of the last place each qualifier appears, the earlier one wins, and everything from it
    // onward is cut. Example: "Data.txt/ACCESS:RONLY" becomes "data.txt" with the qualifier
    // "/access:ronly".
    for (const char* q : {"/access:", "/param:"}) {
        size_t p = n.rfind(q);
        if (p != std::string::npos && (cut == std::string::npos || p < cut)) cut = p;
    }
    if (cut != std::string::npos) {
        // Trailing blanks are dropped before the compare; any other qualifier is still cut from
        // the name but leaves the access at `without`.
        std::string qual = n.substr(cut);
        while (!qual.empty() && qual.back() == ' ') qual.pop_back();
        if (qual == qualifier) access = with;
        n.erase(cut);
    }
    // Zeroed, so every pointer starts null and every counter zero until set below.
    RecordFile* f = static_cast<RecordFile*>(mem_alloc_zeroed(sizeof(RecordFile)));
    if (!f) return nullptr;
    f->name = heap_string(n);
    if (!f->name) {
        mem_dispose(f);
        return nullptr;
    }
    // The kind sits in the low bits and the access above RF_ACCESS_SHIFT; rf_kind and rf_access
    // take them apart again.
    f->flags = static_cast<uint8_t>(kind | (access << RF_ACCESS_SHIFT));
    f->handle = -1;
    f->column = 1;
    f->record = 1;
    return f;
}

// Every reader and writer checks this first; a buffer and a positive length are needed besides the
// open flag.
bool is_open(const RecordFile* f) { return f && (f->flags & RF_OPEN) && f->buffer && f->length > 0; }

// Reads until count bytes came or the file ended; the count read, -1 on an error.
long read_full(int handle, char* buf, size_t count) {
    size_t got = 0;
    while (got < count) {
        // plat_read may return fewer bytes than asked, so the loop goes on; an error after some
        // data still returns what came.
        long n = plat_read(handle, buf + got, count - got);
        if (n < 0) return got ? static_cast<long>(got) : -1;
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    return static_cast<long>(got);
}

// One byte at a time, so the handle stands right after the newline for the next line; end of file
// with no byte read gives false, and a CR before the newline is dropped.
bool read_handle_line(int handle, std::string& line) {
    line.clear();
    char c;
    bool any = false;
    while (plat_read(handle, &c, 1) == 1) {
        any = true;
        if (c == '\n') break;
        line += c;
    }
    if (!any) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

// rf_seek_record only records the offset; the seek happens here before the next read or write. The
// flag is cleared first, so a failed seek is not retried. A device has no position; other handles
// seek from the start of the file.
bool do_pending_seek(RecordFile* f) {
    if (!(f->flags & RF_SEEK_PENDING)) return true;
    f->flags &= static_cast<uint8_t>(~RF_SEEK_PENDING);
    int kind = f->flags & RF_KIND_MASK;
    if (kind == RF_STREAM) return f->stream && plat_stream_seek(f->stream, f->seek_offset);
    if (kind == RF_DEVICE) return true;
    return plat_seek(f->handle, f->seek_offset, 0) >= 0;
}

// Blanks the record and puts a NUL at index length, one of the two bytes past the record.
void blank_buffer(RecordFile* f) {
    std::memset(f->buffer, ' ', static_cast<size_t>(f->length));
    f->buffer[f->length] = '\0';
}

// Writes the record ahead of a field that would not fit, so that the field starts in
// column 1 of the next record (binary records keep their column on write, so it is set here).
void write_ahead(RecordFile* f) {
    // rf_write_record keeps a binary record's column; setting it here makes the next field start
    // at column 1 for every kind.
    rf_write_record(f);
    f->column = 1;
}

// A record that could not be written whole: logged once for the open file, which keeps the
// failure until it is closed. Returns 0 for rf_write_record.
int failed_write(RecordFile* f) {
    // Only the first failure is logged; write_failed also stops later writes and makes rf_close
    // report failure.
    if (!f->write_failed) {
        f->write_failed = true;
        std::string msg = text_format("\nCXE006 - Can't write complete record for %s\n", f->name);
        elog_write(msg.c_str());
    }
    return 0;
}

// Sends the record in the buffer to the file or port; false on a short write.
bool put_record(RecordFile* f, int kind, size_t len) {
    bool ok;
    // A random record goes out as length + 2 bytes ending in CR LF, the stride rf_seek_record
    // uses; the NUL put back at len + 1 keeps the buffer a C string.
    if (kind == RF_RANDOM) {
        f->buffer[len] = '\r';
        f->buffer[len + 1] = '\n';
        ok = plat_write(f->handle, f->buffer, len + 2) == static_cast<long>(len + 2);
        f->buffer[len + 1] = '\0';
    } else if (kind == RF_BINARY) {
        ok = plat_write(f->handle, f->buffer, len) == static_cast<long>(len);
    } else {
        // Sequential and device records lose their trailing blanks and end in CR LF; a device goes
        // through port_write and its time limit.
        size_t n = len;
        while (n > 0 && f->buffer[n - 1] == ' ') --n;
        std::string line(f->buffer, n);
        line += "\r\n";
        if (kind == RF_DEVICE)
            ok = port_write(f->handle, line.data(), static_cast<int32_t>(line.size())) ==
                 static_cast<int32_t>(line.size());
        else
            ok = plat_write(f->handle, line.data(), line.size()) == static_cast<long>(line.size());
    }
    return ok;
}

// Column of the first non-blank character, reading records as needed; fatal at end of file.
void skip_blanks_for_field(RecordFile* f) {
    // rf_report_read_error does not return, so the loop only continues after a record was read.
    for (;;) {
        if (f->column > f->length) {
            if (!rf_read_record(f)) rf_report_read_error("CXE011 - Can't read record from", f);
            continue;
        }
        if (f->buffer[f->column - 1] != ' ') return;
        ++f->column;
    }
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Parses an optionally signed decimal at *pos (0-based) of the record, skipping blanks in
// front; false when there is none. Values beyond 32 bits are held at the limit.
bool parse_long(const char* rec, int length, int* pos, int32_t* value) {
    int p = *pos;
    while (p < length && rec[p] == ' ') ++p;
    bool negative = false;
    if (p < length && (rec[p] == '+' || rec[p] == '-')) negative = rec[p++] == '-';
    if (p >= length || !is_digit(rec[p])) return false;
    int64_t v = 0;
    while (p < length && is_digit(rec[p])) {
        // Digits stop adding once the value exceeds INT32_MAX, so the 64-bit value cannot
        // overflow; "99999999999" ends as INT32_MAX and "-2147483648" as INT32_MIN.
        if (v <= INT32_MAX) v = v * 10 + (rec[p] - '0');
        ++p;
    }
    if (negative) v = -v;
    if (v > INT32_MAX) v = INT32_MAX;
    if (v < INT32_MIN) v = INT32_MIN;
    *value = static_cast<int32_t>(v);
    *pos = p;
    return true;
}

// The read leaves the record counter at n + 1.
bool read_record_number(RecordFile* f, int32_t n) {
    rf_seek_record(f, n);
    return rf_read_record(f) != 0;
}

// Logs and returns 0, which rf_find_indexed_record hands back as "not found".
int32_t bad_index(RecordFile* f) {
    std::string msg = text_format("TVK???  Bad index table in file %s\n", f->name);
    elog_write(msg.c_str());
    return 0;
}

// The key of an index record: its text up to the first blank.
std::string record_key(const RecordFile* f, int* end) {
    // *end receives the index just past the key, where the numbers of the entry begin.
    int p = 0;
    while (p < f->length && f->buffer[p] != ' ' && f->buffer[p] != '\0') ++p;
    *end = p;
    return std::string(f->buffer, static_cast<size_t>(p));
}

}  // namespace

// ---- Construction ----------------------------------------------------------------------

RecordFile* rf_new_random(const char* name) { return rf_new(name, RF_RANDOM, "/access:ronly", 1, 3); }
// As for random files above: read-only (access 1) with "/access:ronly", read-write (3) otherwise.
RecordFile* rf_new_binary(const char* name) { return rf_new(name, RF_BINARY, "/access:ronly", 1, 3); }
// "/access:append" gives access 1, which rf_open turns into appending; otherwise the file is
// truncated on open.
RecordFile* rf_new_sequential(const char* name) {
    return rf_new(name, RF_SEQUENTIAL, "/access:append", 1, 3);
}
// Access 1 with "/param:none", else 0; rf_open does not read the access of a device.
RecordFile* rf_new_device(const char* name) { return rf_new(name, RF_DEVICE, "/param:none", 1, 0); }

// The access of a stream is always 0; a name with no existing file is freed and gives null.
RecordFile* rf_new_stream(const char* name) {
    RecordFile* f = rf_new(name, RF_STREAM, "", 0, 0);
    if (!f) return nullptr;
    if (!fs_file_exists(f->name)) {
        rf_free(f);
        return nullptr;
    }
    return f;
}

// length + 2 bytes: the record, a blank at index length and a NUL behind it; the two extra bytes
// take the CR LF of a random record in put_record. Null for a length outside 0..RF_MAX_LENGTH.
char* rf_new_buffer(int length) {
    if (length < 0 || length > RF_MAX_LENGTH) return nullptr;
    char* b = static_cast<char*>(mem_alloc(static_cast<size_t>(length) + 2));
    if (!b) return nullptr;
    std::memset(b, ' ', static_cast<size_t>(length) + 1);
    b[length + 1] = '\0';
    return b;
}

// An empty temporary path leaves the descriptor as it is; otherwise rf_open opens the temporary
// path in place of the name. False only when the copy cannot be allocated.
bool rf_write_beside(RecordFile* f, const FsReplacement& r) {
    if (!f || r.temp.empty()) return true;
    char* opened = heap_string(r.temp);
    if (!opened) return false;
    mem_dispose(f->opened);
    f->opened = opened;
    return true;
}

void rf_free(RecordFile* f) {
    if (!f) return;
    // rf_close writes a modified record before the descriptor is freed.
    if (f->flags & RF_OPEN) rf_close(f);
    mem_dispose(f->name);
    mem_dispose(f->opened);
    mem_dispose(f->buffer);
    mem_dispose(f);
}

// ---- Opening and closing ---------------------------------------------------------------

int rf_open(RecordFile* f, char* buffer, int length) {
    // An open descriptor is refused, so its buffer is not swapped under it.
    if (!f || (f->flags & RF_OPEN)) return 0;
    // The descriptor owns the buffer from here on, also when the open fails, so that
    // rf_free releases it either way.
    if (buffer && f->buffer != buffer) {
        mem_dispose(f->buffer);
        f->buffer = buffer;
    }
    // The length must be 1..RF_MAX_LENGTH; a failure here leaves the descriptor closed.
    if (!buffer || length <= 0 || length > RF_MAX_LENGTH) return 0;
    int kind = rf_kind(f);
    int access = rf_access(f);
    const char* path = f->opened ? f->opened : f->name;
    switch (kind) {
    case RF_STREAM:
        f->stream = plat_stream_open(path, PLAT_STREAM_READ);
        if (!f->stream) return 0;
        break;
    case RF_RANDOM:
    case RF_BINARY:
        // Access 1 opens read-only; any other access opens read-write and creates a missing file.
        f->handle = plat_open(path, access == 1 ? PLAT_READ : (PLAT_READ | PLAT_WRITE | PLAT_CREATE));
        if (f->handle < 0) return 0;
        break;
    case RF_SEQUENTIAL:
        // Access 1 appends to an existing file; any other access truncates it.
        f->handle = plat_open(path, access == 1 ? (PLAT_WRITE | PLAT_CREATE | PLAT_APPEND)
                                                   : (PLAT_WRITE | PLAT_CREATE | PLAT_TRUNCATE));
        if (f->handle < 0) return 0;
        break;
    case RF_DEVICE:
        // Only a whole device name is a port ("com1x.pcb" is none).
        f->handle = plat_port_number(f->name);
        if (f->handle < 0) return 0;
        break;
    default:
        return 0;
    }
    // Every open starts at record 1, column 1, with no pending seek, no modified record and no
    // recorded write failure.
    f->length = static_cast<int16_t>(length);
    f->column = 1;
    f->record = 1;
    f->seek_offset = 0;
    f->flags &= static_cast<uint8_t>(~(RF_SEEK_PENDING | RF_MODIFIED));
    f->flags |= RF_OPEN;
    f->write_failed = false;
    return 1;
}

// A closed or null descriptor counts as closed successfully.
int rf_close(RecordFile* f) {
    if (!f || !(f->flags & RF_OPEN)) return 1;
    // The last modified record goes out before the handle closes; a failure there shows in
    // write_failed, read on the next line.
    if (f->flags & RF_MODIFIED) rf_write_record(f);
    int kind = rf_kind(f);
    int failed = f->write_failed ? 1 : 0;
    int close_failed = 0;
    if (kind == RF_STREAM) {
        close_failed = plat_stream_close(f->stream) != 0;
        f->stream = nullptr;
    } else if (kind != RF_DEVICE) {
        close_failed = plat_close(f->handle) != 0;
        f->handle = -1;
    }
    if (close_failed) {
        failed = 1;
        std::string msg = text_format("\nCXE005 - Can't close DIRECTILE %s ", f->name);
        elog_write(msg.c_str());
    }
    f->column = 1;
    f->flags &= static_cast<uint8_t>(~(RF_OPEN | RF_MODIFIED | RF_SEEK_PENDING));
    // 0 when any write failed while open or the close failed.
    return failed ? 0 : 1;
}

// ---- Positioning -------------------------------------------------------------------------

int32_t rf_seek_record(RecordFile* f, int32_t n) {
    // Record numbers start at 1; smaller numbers mean record 1.
    if (!f) return 0;
    if (n < 1) n = 1;
    int kind = rf_kind(f);
    int64_t offset;
    // Example: with length 80, record 3 starts at byte 160 in a binary file and at 164 in a random
    // or sequential one, where each record carries CR LF; a stream takes n - 1 as a byte offset.
    if (kind == RF_STREAM)
        offset = static_cast<int64_t>(n) - 1;   // rf_position of a stream is its offset + 1
    else if (kind == RF_BINARY)
        offset = (static_cast<int64_t>(n) - 1) * f->length;
    else
        offset = (static_cast<int64_t>(n) - 1) * (f->length + 2);
    // Large offsets are held at INT32_MAX so the cast cannot wrap.
    if (offset > INT32_MAX) offset = INT32_MAX;
    f->record = n;
    f->seek_offset = static_cast<int32_t>(offset);
    // Nothing moves until the next read or write runs do_pending_seek.
    f->flags |= RF_SEEK_PENDING;
    return f->seek_offset;
}

int32_t rf_position(RecordFile* f) {
    if (!f) return 0;
    // A stream reports its byte offset + 1, a pending seek's offset ahead of the stream's own;
    // other kinds report the record counter.
    if (rf_kind(f) == RF_STREAM) {
        if (f->flags & RF_SEEK_PENDING) return f->seek_offset + 1;
        if (!f->stream) return 0;
        long long p = plat_stream_tell(f->stream);
        return p < 0 ? 0 : static_cast<int32_t>(p + 1);
    }
    return f->record;
}

void rf_set_column(RecordFile* f, int column) {
    if (!f) return;
    if (column < 1) column = 1;
    // length + 1 is the column past the record, after which the next read loads a new record.
    if (f->length > 0 && column > f->length + 1) column = f->length + 1;
    f->column = static_cast<int16_t>(column);
}

int rf_column(RecordFile* f) { return f ? f->column : 0; }
char* rf_buffer(RecordFile* f) { return f ? f->buffer : nullptr; }
int rf_kind(RecordFile* f) { return f ? (f->flags & RF_KIND_MASK) : -1; }
int rf_access(RecordFile* f) { return f ? ((f->flags >> RF_ACCESS_SHIFT) & 3) : 0; }

// ---- Reading ---------------------------------------------------------------------------

int rf_read_record(RecordFile* f) {
    if (!is_open(f)) return 0;
    // A failed pending seek fails the read without touching the buffer.
    if (!do_pending_seek(f)) return 0;
    int kind = rf_kind(f);
    size_t len = static_cast<size_t>(f->length);
    if (kind == RF_RANDOM || kind == RF_BINARY) {
        // A random record is read with its CR LF; the NUL written below then replaces the CR.
        size_t want = kind == RF_RANDOM ? len + 2 : len;
        long n = read_full(f->handle, f->buffer, want);
        // Zero bytes means end of file, a negative count an error; both give 0.
        if (n <= 0) return 0;
        // A short last record is padded like every other.
        if (static_cast<size_t>(n) < len) std::memset(f->buffer + n, ' ', len - static_cast<size_t>(n));
    } else {
        std::string line;
        bool ok = false;
        // A device is never read here: ok stays false and the read fails.
        if (kind == RF_STREAM)
            ok = f->stream && plat_stream_getline(f->stream, line);
        else if (kind == RF_SEQUENTIAL)
            ok = read_handle_line(f->handle, line);
        if (!ok) return 0;
        // A longer line is cut at the record length, a shorter one padded with blanks.
        size_t n = line.size() < len ? line.size() : len;
        std::memcpy(f->buffer, line.data(), n);
        std::memset(f->buffer + n, ' ', len - n);
    }
    // Binary records may hold any byte, so index length is left as it is.
    if (kind != RF_BINARY) f->buffer[len] = '\0';
    f->column = 1;
    ++f->record;
    // A modified record still in the buffer is overwritten without being written.
    f->flags &= static_cast<uint8_t>(~RF_MODIFIED);
    return 1;
}

int rf_next_char(RecordFile* f) {
    // 0x1A is returned when the file is closed or no further record can be read.
    if (!is_open(f)) return 0x1A;
    if (f->column > f->length) {
        if (!rf_read_record(f)) return 0x1A;
        f->column = 1;
    }
    unsigned char c = static_cast<unsigned char>(f->buffer[f->column - 1]);
    ++f->column;
    return c;
}

// Blanks are skipped across records, and an end of file there returns an empty string. The field
// then runs to the delimiter or the record's end, e.g. "  AB,CD" with ',' gives "AB" and leaves
// the column on 'C'.
char* rf_get_string(char* dest, size_t dest_cap, RecordFile* f, char delimiter) {
    if (!dest || dest_cap == 0) return dest;
    dest[0] = '\0';
    if (!is_open(f)) return dest;
    for (;;) {
        if (f->column > f->length) {
            if (!rf_read_record(f)) return dest;
            f->column = 1;
            continue;
        }
        if (f->buffer[f->column - 1] != ' ') break;
        ++f->column;
    }
    size_t k = 0;
    while (f->column <= f->length) {
        char c = f->buffer[f->column - 1];
        if (c == delimiter) {
            // A blank delimiter stays in place, so the next field's blank skip passes over it.
            if (delimiter != ' ') ++f->column;
            break;
        }
        // Characters beyond dest_cap - 1 are dropped, but the column still moves past them.
        if (k + 1 < dest_cap) dest[k++] = c;
        ++f->column;
    }
    dest[k] = '\0';
    return dest;
}

char* rf_get_chars(char* dest, size_t dest_cap, RecordFile* f, int count) {
    if (!dest || dest_cap == 0) return dest;
    dest[0] = '\0';
    if (!is_open(f)) return dest;
    // Unlike rf_get_string, an end of file here is fatal.
    if (f->column > f->length) {
        if (!rf_read_record(f)) rf_report_read_error("CXE011 - Can't read record from", f);
        f->column = 1;
    }
    int room = f->length - f->column + 1;
    // The count is held to what remains of the record, so a field never spans two records; the
    // column moves by that count even when dest cuts the copy.
    int n = count < 0 ? 0 : (count > room ? room : count);
    size_t copy = static_cast<size_t>(n) < dest_cap - 1 ? static_cast<size_t>(n) : dest_cap - 1;
    std::memcpy(dest, f->buffer + f->column - 1, copy);
    dest[copy] = '\0';
    f->column = static_cast<int16_t>(f->column + n);
    return dest;
}

int32_t rf_get_integer(RecordFile* f) {
    if (!is_open(f)) return 0;
    skip_blanks_for_field(f);
    int p = f->column;
    const char* b = f->buffer;
    bool negative = false;
    // A sign in the last column has no digit behind it and is fatal.
    if (b[p - 1] == '+' || b[p - 1] == '-') {
        if (p == f->length) rf_report_read_error("CXE014 - Can't read integer from", f);
        negative = b[p - 1] == '-';
        ++p;
    }
    int start = p;
    int64_t v = 0;
    while (p <= f->length && is_digit(b[p - 1])) {
        if (v <= INT32_MAX) v = v * 10 + (b[p - 1] - '0');
        ++p;
    }
    // No digit is fatal, with the column left on the character that is not one.
    if (p == start) {
        f->column = static_cast<int16_t>(p);
        rf_report_read_error("CXE013 - Can't read integer from", f);
    }
    if (negative) v = -v;
    if (v > INT32_MAX) v = INT32_MAX;
    if (v < INT32_MIN) v = INT32_MIN;
    f->column = static_cast<int16_t>(p);
    return static_cast<int32_t>(v);
}

float rf_get_real(RecordFile* f) {
    if (!is_open(f)) return 0.0f;
    skip_blanks_for_field(f);
    int p = f->column;
    const char* b = f->buffer;
    std::string field;
    // The sign stays in the text handed to strtof, because num_scan_real takes none.
    if (b[p - 1] == '+' || b[p - 1] == '-') {
        if (p == f->length) rf_report_read_error("CXE015 - Can't read float from", f);
        field += b[p - 1];
        ++p;
    }
    int start = p;
    int digits = 0;
    size_t taken = p <= f->length ? num_scan_real(b + p - 1, static_cast<size_t>(f->length - p + 1), &digits) : 0;
    field.append(b + p - 1, taken);
    p += static_cast<int>(taken);
    // Without a digit before any exponent the field is no number; the column goes back to just
    // after the sign.
    if (digits == 0) {
        f->column = static_cast<int16_t>(start);
        rf_report_read_error("CXE016 - Can't read float from", f);
    }
    f->column = static_cast<int16_t>(p);
    // Example: "  -1.5e3 " gives "-1.5e3", -1500, with the column on the blank after it.
    float v = std::strtof(field.c_str(), nullptr);
    // An out-of-range value is held at ±FLT_MAX instead of infinity.
    if (std::isinf(v)) v = v > 0 ? FLT_MAX : -FLT_MAX;
    return v;
}

// ---- Writing ---------------------------------------------------------------------------

void rf_put_string(RecordFile* f, const char* text) {
    if (!is_open(f) || !text) return;
    size_t n = std::strlen(text);
    // A text longer than a record is cut at the record length.
    if (n > static_cast<size_t>(f->length)) n = static_cast<size_t>(f->length);
    // A field that does not fit the rest of the record moves whole to the next: with length 10 at
    // column 8, "abcd" would reach column 12, so the record is written first and the text starts
    // at column 1.
    if (f->column + static_cast<int>(n) > f->length + 1) write_ahead(f);
    std::memcpy(f->buffer + f->column - 1, text, n);
    f->column = static_cast<int16_t>(f->column + static_cast<int>(n));
    f->flags |= RF_MODIFIED;
}

void rf_put_integer(RecordFile* f, int32_t value, int width) {
    if (!is_open(f)) return;
    // width < 0 is free format with one leading blank; a number wider than width prints width
    // asterisks, e.g. 12345 in width 3 gives "***"; otherwise it is right-aligned with blanks.
    std::string digits = text_format("%ld", static_cast<long>(value));
    std::string field;
    if (width < 0)
        field = " " + digits;
    else if (digits.size() > static_cast<size_t>(width))
        field.assign(static_cast<size_t>(width), '*');
    else
        field = std::string(static_cast<size_t>(width) - digits.size(), ' ') + digits;
    rf_put_string(f, field.c_str());
}

void rf_put_real(RecordFile* f, double value, int decimals, int width) {
    if (!is_open(f)) return;
    if (value > FLT_MAX) value = FLT_MAX;
    if (value < -FLT_MAX) value = -FLT_MAX;
    // Clamped to float range and passed through float, so the digits printed are those of a
    // single-precision value.
    double single = static_cast<float>(value);
    if (decimals < 0) decimals = 0;
    if (decimals > 40) decimals = 40;
    std::string field;
    if (width < 0) {
        field = text_format(" %1.*f", decimals, single);
    } else {
        int w = width > 1000 ? 1000 : width;
        field = text_format("%*.*f", w, decimals, single);
        // A field wider than w becomes w asterisks, as in rf_put_integer.
        if (field.size() > static_cast<size_t>(w)) field.assign(static_cast<size_t>(w), '*');
    }
    rf_put_string(f, field.c_str());
}

void rf_put_char(RecordFile* f, char c) {
    if (!is_open(f)) return;
    // A full record is written before the character goes to column 1 of the next.
    if (f->column > f->length) write_ahead(f);
    f->buffer[f->column - 1] = c;
    ++f->column;
    f->flags |= RF_MODIFIED;
}

// The blanked record is not marked modified, so rf_close writes it only after something is put
// into it.
void rf_clear_record(RecordFile* f) {
    if (!is_open(f)) return;
    blank_buffer(f);
    f->column = 1;
}

// Writes into any buffer at a 1-based column, stopping after length characters or at text's NUL;
// no descriptor column or flag changes.
void rf_put_text_at(char* buffer, int column, const char* text, int length) {
    if (!buffer || !text || column < 1 || length <= 0) return;
    for (int i = 0; i < length && text[i]; ++i) buffer[column - 1 + i] = text[i];
}

int rf_write_record(RecordFile* f) {
    if (!is_open(f)) return 0;
    int kind = rf_kind(f);
    // Streams are read-only, so writing one always gives 0.
    if (kind == RF_STREAM) return 0;
    size_t len = static_cast<size_t>(f->length);
    // Text records never carry a NUL: one left by a C string in the buffer becomes a blank.
    if (kind != RF_BINARY)
        for (size_t i = 0; i < len; ++i)
            if (f->buffer[i] == '\0') f->buffer[i] = ' ';
    // After a failed write nothing more goes out: a later record would land beside a gap.
    bool ok = !f->write_failed && do_pending_seek(f);
    if (ok) ok = put_record(f, kind, len);
    // The record counts as passed either way, so that a caller's loop goes on to its end and
    // learns of the failure from the result or from rf_close.
    if (kind != RF_BINARY) {
        // A text record starts the next one blank at column 1; a binary buffer keeps its contents
        // and column for the caller to overwrite.
        blank_buffer(f);
        f->column = 1;
    }
    ++f->record;
    f->flags &= static_cast<uint8_t>(~RF_MODIFIED);
    return ok ? 1 : failed_write(f);
}

int rf_write_failed(const RecordFile* f) { return f && f->write_failed ? 1 : 0; }

// ---- Indexed lookup --------------------------------------------------------------------

int32_t rf_find_indexed_record(const char* key, RecordFile* f, RfIndexMode mode) {
    // Binary search of the sorted index records by key with text_compare; returns the target
    // record number after seeking to it, its negation in a relative mode with an offset, and 0 for
    // a miss or a bad index.
    if (!is_open(f) || !key) return 0;
    if (!read_record_number(f, 1)) return 0;
    // Record 1 either starts with "LAST" (then record 2 holds the counts and entries begin at 3)
    // or is itself the count record, with entries from 2. The counts are the last entry's record
    // number and the highest valid target.
    int32_t first = std::strncmp(f->buffer, "LAST", 4) == 0 ? 3 : 2;
    if (first == 3 && !read_record_number(f, 2)) return bad_index(f);
    int pos = 0;
    int32_t last = 0, max = 0;
    if (!parse_long(f->buffer, f->length, &pos, &last) || !parse_long(f->buffer, f->length, &pos, &max))
        return bad_index(f);

    // lo never drops below the first index record, and the search ends when hi falls
    // below lo, so neither the count record nor "LAST ACCESS:" is ever taken for an entry.
    int32_t lo = first, hi = last;
    int32_t found = 0;
    // The loop stops on a match or when lo meets hi, leaving record hi to be compared below.
    // Example with entries 2..5 and a key above all: mid 3 gives lo 4, mid 4 gives lo 5, and
    // record 5 is then read.
    while (lo < hi) {
        int32_t mid = lo + (hi - lo) / 2;
        if (!read_record_number(f, mid)) return bad_index(f);
        int end;
        int c = text_compare(record_key(f, &end).c_str(), key);
        if (c == 0) {
            found = mid;
            break;
        }
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    if (!found) {
        // hi below lo means the search passed every candidate.
        if (hi < lo) return 0;
        if (!read_record_number(f, hi)) return bad_index(f);
        int end;
        if (text_compare(record_key(f, &end).c_str(), key) != 0) return 0;
        found = hi;
    }

    int end;
    record_key(f, &end);
    pos = end;
    int32_t skipped, target;
    // The skip modes carry one more number before the target, read and not used.
    if ((mode == RF_INDEX_SKIP || mode == RF_INDEX_SKIP_RELATIVE) && !parse_long(f->buffer, f->length, &pos, &skipped)) return bad_index(f);
    // A target outside 1..max is a bad index, not a miss.
    if (!parse_long(f->buffer, f->length, &pos, &target) || target < 1 || target > max)
        return bad_index(f);
    // A relative mode with a further number k positions the file k - 1 records before the found
    // entry and returns the target negated, e.g. entry 7 with k 3 seeks record 5; without k the
    // target is sought as in the other modes.
    if ((mode == RF_INDEX_RELATIVE || mode == RF_INDEX_SKIP_RELATIVE) && pos < f->length && !text_is_blank(std::string_view(f->buffer + pos, static_cast<size_t>(f->length - pos)), TEXT_BLANKS_SPACE)) {
        int32_t k;
        if (!parse_long(f->buffer, f->length, &pos, &k)) return bad_index(f);
        int64_t at = static_cast<int64_t>(found) + 1 - k;
        if (at < 1 || at > INT32_MAX) return bad_index(f);
        rf_seek_record(f, static_cast<int32_t>(at));
        return -target;
    }
    // The seek is pending, so the next rf_read_record reads the target record.
    rf_seek_record(f, target);
    return target;
}

// Logs the message, file name, record text up to its first NUL, the record counter (one past a
// record just read) and the column, then ends the process with status 1; the field readers rely on
// it not returning.
[[noreturn]] void rf_report_read_error(const char* message, RecordFile* f) {
    std::string record;
    if (f && f->buffer && f->length > 0)
        record.assign(f->buffer, strnlen(f->buffer, static_cast<size_t>(f->length)));
    std::string msg = text_format("\n%s %s\nRecord:\n%s\nLocation:%ld, Pos:%d\n", message ? message : "",
                                  f && f->name ? f->name : "", record.c_str(),
                                  f ? static_cast<long>(f->record) : 0L, f ? f->column : 0);
    elog_write(msg.c_str());
    plat_exit(1);
}
