// Buffered files: buffering, line ends, characters and integers, port devices.
#include "base/bfile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/mem.h"
#include "base/port.h"
#include "platform/files.h"
#include "platform/ports.h"

namespace {

int access_of(const BufferedFile* f) { return f->mode & BF_ACCESS_MASK; }
bool readable(const BufferedFile* f) { return access_of(f) == BF_READ || access_of(f) == BF_READ_WRITE; }
bool writable(const BufferedFile* f) { return access_of(f) == BF_WRITE || access_of(f) == BF_READ_WRITE; }
bool is_port(const BufferedFile* f) { return (f->mode & BF_PORT) != 0; }
bool binary(const BufferedFile* f) { return (f->mode & BF_BINARY) != 0; }

long raw_read(BufferedFile* f, char* into, size_t count) {
    if (is_port(f)) return port_read(f->handle, into, static_cast<int32_t>(count));
    if (f->handle < 0) return -1;
    return plat_read(f->handle, into, count);
}

// Switches a read-write file to reading: pending output is written first.
bool to_read(BufferedFile* f) {
    if (!readable(f)) return false;
    if (!f->writing) return true;
    if (!bf_flush(f, BF_FLUSH_ALL)) return false;
    f->writing = false;
    f->current = f->end = f->start;
    return true;
}

// Switches to writing: unread input is given back to the file position first.
bool to_write(BufferedFile* f) {
    if (!writable(f)) return false;
    if (f->writing) return true;
    // The bytes read ahead but not yet taken were already consumed from the handle, so the
    // position is moved back by their count (whence 1, relative) and writing lands at the caller's
    // logical place. Example: 100 bytes read, 30 taken, so the seek is -70. A port cannot seek, so
    // its read-ahead is dropped.
    long unread = static_cast<long>(f->end - f->current);
    if (unread > 0 && !is_port(f) && plat_seek(f->handle, -unread, 1) < 0) return false;
    f->writing = true;
    f->current = f->start;
    // While writing, end marks the buffer's capacity; put_byte and bf_write flush when current
    // reaches it.
    f->end = f->start + f->size;
    return true;
}

// Reads more behind the unread bytes; false when nothing more came.
bool fill_more(BufferedFile* f) {
    if (!to_read(f)) return false;
    size_t unread = static_cast<size_t>(f->end - f->current);
    // Unread bytes are moved to the front so the new read appends behind them; next_char needs a
    // CR and the byte after it side by side even when a read ends between them. Example: size 8,
    // current at 6, end at 8, so 2 bytes move to 0..1 and 6 bytes of space remain.
    if (unread > 0 && f->current != f->start) std::memmove(f->start, f->current, unread);
    f->current = f->start;
    f->end = f->start + unread;
    size_t space = f->size - unread;
    // A buffer full of unread bytes cannot take more, so ensure stops; with at least 2 bytes of
    // buffer a request for 2 always fits.
    if (space == 0) return false;
    long n = raw_read(f, f->end, space);
    if (n <= 0) return false;
    f->end += n;
    return true;
}

// At least k unread bytes when the file has them; the number available.
size_t ensure(BufferedFile* f, size_t k) {
    if (!to_read(f)) return 0;
    // Loops because a read may return fewer bytes than asked, for example from a port.
    while (static_cast<size_t>(f->end - f->current) < k)
        if (!fill_more(f)) break;
    return static_cast<size_t>(f->end - f->current);
}

// The next character with CR LF read as LF in text mode; -1 at end of file.
int next_char(BufferedFile* f) {
    if (ensure(f, 1) < 1) return -1;
    unsigned char c = static_cast<unsigned char>(*f->current);
    // CR LF counts as one '\n' only when both bytes are present; a lone CR, or a CR at end of
    // file, comes back as CR. consume_char applies the same test to skip both bytes.
    if (c == '\r' && !binary(f) && ensure(f, 2) >= 2 && f->current[1] == '\n') return '\n';
    return c;
}

void consume_char(BufferedFile* f) {
    if (f->current >= f->end) return;
    // Relies on next_char having loaded the LF; a CR LF pair is skipped together, anything else as
    // one byte.
    if (*f->current == '\r' && !binary(f) && f->end - f->current >= 2 && f->current[1] == '\n') ++f->current;
    ++f->current;
}

bool put_byte(BufferedFile* f, char c) {
    if (f->current >= f->end && !bf_flush(f, BF_FLUSH_ALL)) return false;
    *f->current++ = c;
    return true;
}

BufferedFile* make_record(int handle, uint16_t mode, uint16_t buffer_size) {
    // The record and its buffer are separate allocations, both released by bf_close; if the buffer
    // cannot be had, the record is freed again.
    BufferedFile* f = static_cast<BufferedFile*>(mem_alloc_zeroed(sizeof(BufferedFile)));
    if (!f) return nullptr;
    f->start = static_cast<char*>(mem_alloc(buffer_size));
    if (!f->start) {
        mem_dispose(f);
        return nullptr;
    }
    f->handle = handle;
    f->mode = mode;
    f->size = buffer_size;
    f->status = 0;
    // A write-only file starts in writing mode with the whole buffer as room; the others start as
    // empty input and switch through to_read and to_write.
    f->writing = (mode & BF_ACCESS_MASK) == BF_WRITE;
    f->current = f->start;
    f->end = f->writing ? f->start + buffer_size : f->start;
    // Only real handles are tested; for a character device bf_write flushes after every call so
    // output shows at once.
    f->char_device = !(mode & BF_PORT) && handle >= 0 && plat_is_char_device(handle);
    return f;
}

}  // namespace

BufferedFile* bf_open(const char* name, uint16_t mode, uint16_t buffer_size) {
    // A buffer below 2 bytes is refused because next_char must hold a CR and the following byte
    // together.
    if (!name || (mode & BF_ACCESS_MASK) == BF_ACCESS_MASK || buffer_size < 2) return nullptr;
    int port = plat_port_number(name);
    // A port name skips plat_open: the handle is the port number and BF_PORT is set, so reads and
    // writes go through port_read and port_write and bf_close does not close it.
    if (port >= 0) return make_record(port, static_cast<uint16_t>((mode & ~BF_NO_OPEN) | BF_PORT), buffer_size);
    // A caller's BF_PORT is cleared so a file handle never reaches the port functions.
    mode = static_cast<uint16_t>(mode & ~BF_PORT);
    if (mode & BF_NO_OPEN) return make_record(-1, mode, buffer_size);
    unsigned flags = 0;
    bool seek_end = false;
    switch (mode & BF_ACCESS_MASK) {
        case BF_READ:
            flags = PLAT_READ;
            break;
        case BF_WRITE:
            flags = PLAT_WRITE | PLAT_CREATE | ((mode & BF_APPEND) ? PLAT_APPEND : PLAT_TRUNCATE);
            break;
        case BF_READ_WRITE:
            flags = PLAT_READ | PLAT_WRITE | PLAT_CREATE;
            // Read-write does not use PLAT_APPEND; with BF_APPEND only the starting position is
            // moved to the end (whence 2).
            seek_end = (mode & BF_APPEND) != 0;
            break;
    }
    int handle = plat_open(name, flags);
    if (handle < 0) return nullptr;
    if (seek_end && plat_seek(handle, 0, 2) < 0) {
        plat_close(handle);
        return nullptr;
    }
    BufferedFile* f = make_record(handle, mode, buffer_size);
    // The handle is closed when the record cannot be allocated, so it is not left open.
    if (!f) plat_close(handle);
    return f;
}

BufferedFile* bf_open_handle(int handle, uint16_t mode, uint16_t buffer_size) {
    if ((mode & BF_ACCESS_MASK) == BF_ACCESS_MASK || buffer_size < 2 || handle < 0) return nullptr;
    // BF_PORT is cleared so the handle is always treated as a file handle.
    return make_record(handle, static_cast<uint16_t>(mode & ~BF_PORT), buffer_size);
}

int bf_close(BufferedFile* f) {
    if (!f) return 0;
    int ok = 1;
    // A failed final flush is remembered but the close and release still go on.
    if (f->writing && !bf_flush(f, BF_FLUSH_ALL)) ok = 0;
    if (!(f->mode & (BF_NO_OPEN | BF_PORT)) && f->handle >= 0) {
        int h = f->handle;
        f->handle = -1;  // the handle is gone even when close reports an error
        if (plat_close(h) != 0) {
            f->current = f->start;  // a second bf_close frees the record
            return 0;
        }
    }
    mem_dispose(f->start);
    mem_dispose(f);
    return ok;
}

int bf_read_line(BufferedFile* f, char* buf, size_t cap) {
    if (!f || !buf || cap == 0) return 0;
    size_t n = 0;          // bytes stored
    size_t total = 0;      // bytes of the line so far
    char last = 0;
    for (;;) {
        if (f->current >= f->end && !fill_more(f)) {
            // Characters after the last line feed are not a line.
            f->status = -1;
            buf[0] = '\0';
            return 0;
        }
        char* lf = static_cast<char*>(std::memchr(f->current, '\n', static_cast<size_t>(f->end - f->current)));
        size_t chunk = static_cast<size_t>((lf ? lf : f->end) - f->current);
        // At most cap - 1 - n bytes are stored, keeping room for the NUL; the rest still counts in
        // total. Example: cap 5 and "abcdefg\n" give take 4, n 4, total 7.
        size_t take = chunk < cap - 1 - n ? chunk : cap - 1 - n;
        std::memcpy(buf + n, f->current, take);
        n += take;
        total += chunk;
        // last keeps the byte before the LF across refills, since a CR may end one buffer and its
        // LF begin the next.
        if (chunk > 0) last = f->current[chunk - 1];
        if (lf) {
            f->current = lf + 1;
            // The CR is dropped only when the whole line was stored (total == n); in the example
            // above total 7 differs from n 4 and nothing is dropped.
            if (!binary(f) && last == '\r' && total == n && n > 0) --n;
            buf[n] = '\0';
            f->status = 0;
            return 1;
        }
        // No LF in the buffer: all of it is taken, with any part beyond cap discarded, and
        // fill_more refills from the start.
        f->current = f->end;
    }
}

int bf_write(BufferedFile* f, const void* bytes, size_t count) {
    if (!f || !to_write(f)) return 0;
    const char* p = static_cast<const char*>(bytes);
    // Binary output is copied in blocks, flushing whenever the buffer is full.
    if (binary(f)) {
        while (count > 0) {
            if (f->current >= f->end && !bf_flush(f, BF_FLUSH_ALL)) return 0;
            size_t room = static_cast<size_t>(f->end - f->current);
            size_t take = count < room ? count : room;
            std::memcpy(f->current, p, take);
            f->current += take;
            p += take;
            count -= take;
        }
    } else {
        for (size_t i = 0; i < count; ++i) {
            if (p[i] == '\n' && !put_byte(f, '\r')) return 0;
            if (!put_byte(f, p[i])) return 0;
        }
    }
    // For a character device everything written is pushed out before returning.
    if (f->char_device && !bf_flush(f, BF_FLUSH_ALL)) return 0;
    return 1;
}

// A null text writes nothing and reports success.
int bf_write_text(BufferedFile* f, const char* text) { return text ? bf_write(f, text, std::strlen(text)) : 1; }

int bf_flush(BufferedFile* f, BfFlush when) {
    if (!f) return 0;
    if (!f->writing) return 1;
    size_t pending = static_cast<size_t>(f->current - f->start);
    if (pending == 0) return 1;
    // BF_FLUSH_WHEN_FULL writes only once current has reached end.
    if (when == BF_FLUSH_WHEN_FULL && f->current < f->end) return 1;
    long written;
    if (is_port(f)) written = port_write(f->handle, f->start, static_cast<int32_t>(pending));
    else if (f->handle < 0) written = -1;
    else written = plat_write(f->handle, f->start, pending);
    // An error counts as nothing written. The unwritten tail moves to the front for the next
    // flush. Example: 100 pending, 60 written, so 40 bytes move to start and 0 is returned.
    if (written < 0) written = 0;
    if (static_cast<size_t>(written) < pending) {
        // Keep what was not written, so nothing is silently dropped.
        std::memmove(f->start, f->start + written, pending - static_cast<size_t>(written));
        f->current = f->start + (pending - static_cast<size_t>(written));
        return 0;
    }
    f->current = f->start;
    return 1;
}

int bf_fill(BufferedFile* f) {
    if (!f || !to_read(f)) return 0;
    // Unread data is used as it is; only an empty buffer is refilled, from its start, with up to
    // size bytes.
    if (f->current < f->end) return 1;
    f->current = f->end = f->start;
    long n = raw_read(f, f->start, f->size);
    if (n <= 0) {
        f->status = -1;
        return 0;
    }
    f->end = f->start + n;
    return 1;
}

size_t bf_read(BufferedFile* f, void* bytes, size_t count) {
    if (!f) return 0;
    auto* into = static_cast<char*>(bytes);
    size_t done = 0;
    while (done < count) {
        if (!bf_fill(f)) break;
        size_t n = std::min(count - done, static_cast<size_t>(f->end - f->current));
        std::memcpy(into + done, f->current, n);
        f->current += n;
        done += n;
    }
    if (done < count) f->status = -1;
    return done;
}

int bf_seek(BufferedFile* f, int32_t offset) {
    if (!f || is_port(f) || f->handle < 0 || offset < 0) return 0;
    // Pending output is written at the old position first; the buffer is then emptied so no
    // read-ahead from the old place is served.
    if (!bf_flush(f, BF_FLUSH_ALL)) return 0;
    if (plat_seek(f->handle, offset, 0) < 0) return 0;
    f->current = f->start;
    f->end = f->writing ? f->start + f->size : f->start;
    return 1;
}

int32_t bf_tell(BufferedFile* f) {
    if (!f || is_port(f) || f->handle < 0) return -1;
    if (!bf_flush(f, BF_FLUSH_ALL)) return -1;
    // After the flush the handle's position is exact for writing; for reading the unread bytes are
    // subtracted. Example: handle at 512 with 400 unread gives 112. The position counts stored
    // bytes, so a CR LF counts as two.
    long long pos = plat_seek(f->handle, 0, 1);
    if (pos < 0) return -1;
    if (!f->writing) pos -= f->end - f->current;
    return pos > INT32_MAX ? -1 : static_cast<int32_t>(pos);
}

// A null file counts as ended; the test may read ahead to find out.
bool bf_eof(BufferedFile* f) { return !f || next_char(f) < 0; }

bool bf_eoln(BufferedFile* f) {
    if (!f) return true;
    int c = next_char(f);
    return c < 0 || c == '\n';
}

int bf_peek_char(BufferedFile* f) {
    // 4 stands for end of file and for a null file; status tells the two apart from a real
    // character.
    if (!f) return 4;
    int c = next_char(f);
    if (c < 0) {
        f->status = -1;
        return 4;
    }
    f->status = 0;
    return c == '\n' ? ' ' : c;
}

int bf_get_char(BufferedFile* f) {
    int c = bf_peek_char(f);
    // Consumes only when a character was there, so end of file leaves the position alone.
    if (f && f->status == 0) consume_char(f);
    return c;
}

int bf_skip_char(BufferedFile* f) {
    if (!f) return 0;
    if (next_char(f) < 0) {
        f->status = -1;
        return 0;
    }
    consume_char(f);
    return 1;
}

// The line feed is consumed too; end of file before one returns 0 with status -1.
int bf_skip_line(BufferedFile* f) {
    if (!f) return 0;
    for (;;) {
        int c = next_char(f);
        if (c < 0) {
            f->status = -1;
            return 0;
        }
        consume_char(f);
        if (c == '\n') return 1;
    }
}

int32_t bf_read_integer(BufferedFile* f) {
    if (!f) return 0;
    // Status starts at -1 so every early return reports failure.
    f->status = -1;
    int c = next_char(f);
    while (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
        consume_char(f);
        c = next_char(f);
    }
    char digits[12];
    size_t n = 0;
    bool any_digit = false;
    if (c == '+' || c == '-') {
        digits[n++] = static_cast<char>(c);
        consume_char(f);
        c = next_char(f);
    }
    // At most 11 characters in all; digits[12] leaves room for the NUL. Further digits stay
    // unread. Example: "123456789012" collects "12345678901", which is out of range, so 0 is
    // returned and "2" stays unread.
    while (n < 11 && c >= '0' && c <= '9') {
        digits[n++] = static_cast<char>(c);
        any_digit = true;
        consume_char(f);
        c = next_char(f);
    }
    digits[n] = '\0';
    // A sign without digits stays consumed.
    if (!any_digit) return 0;
    errno = 0;
    long long v = std::strtoll(digits, nullptr, 10);
    // Values outside the 32-bit range give 0 with status -1, their characters already consumed.
    if (errno != 0 || v > INT32_MAX || v < INT32_MIN) return 0;
    f->status = 0;
    return static_cast<int32_t>(v);
}

int bf_status(BufferedFile* f) { return f ? f->status : -1; }
