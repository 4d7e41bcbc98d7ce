// Reading a result file by record number.
#include "simulation/common/result_file.h"

#include <cstring>

#include "platform/files.h"

namespace {

bool read_at(ResultFile& f, int64_t offset, char* buffer, size_t count) {
    if (plat_seek(f.handle, offset, 0) < 0) return false;
    size_t got = 0;
    while (got < count) {
        long n = plat_read(f.handle, buffer + got, count - got);
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

// Gives the bytes of one record without its line end. A text record keeps its 80 columns and
// leaves out the CR, LF or CR LF that stride counts.
int record_size(const ResultFile& f) { return f.form == RES_FORM_TEXT ? RES_TEXT_COLUMNS : RES_BINARY_BYTES; }

// Adapts res_file_read to the plain function that ResRecordReader holds: context is the
// ResultFile, and any result other than RES_NOT_RECORD counts as read (1), overflowed records
// included.
int read_record(void* context, int32_t record, QueueRecord* out) {
    ResDecode d = res_file_read(*static_cast<ResultFile*>(context), record, out);
    return d == RES_NOT_RECORD ? 0 : 1;
}

}  // namespace

ResOpen res_file_open(ResultFile& f, const char* name) {
    // Closing first lets the same ResultFile be reopened without keeping the earlier handle. A
    // null name opens the empty path.
    res_file_close(f);
    f.name = name ? name : "";
    f.handle = plat_open(f.name.c_str(), PLAT_READ);
    if (f.handle < 0) return RES_MISSING;
    // Seeking to the end (origin 2) gives the file size. A negative result, like a zero size, ends
    // in RES_EMPTY below.
    long long size = plat_seek(f.handle, 0, 2);
    char head[RES_TEXT_COLUMNS + 2];
    // Only up to 10 bytes are read here, enough to compare with "Simulation". A file shorter than
    // 10 bytes is taken as binary, and with fewer than 42 bytes it then has no whole record.
    if (size <= 0 || !read_at(f, 0, head, static_cast<size_t>(size < 10 ? size : 10))) {
        res_file_close(f);
        return RES_EMPTY;
    }
    if (size >= 10 && std::memcmp(head, "Simulation", 10) == 0) {
        f.form = RES_FORM_TEXT;
        // Byte 81 is the first record's line end, so the text form needs at least 81 bytes.
        if (size < RES_TEXT_COLUMNS + 1 || !read_at(f, 0, head, RES_TEXT_COLUMNS + 1)) {
            res_file_close(f);
            return RES_TRUNCATED;
        }
        // A line end inside the 80 columns: the first record is shorter than a record.
        if (std::memchr(head, '\r', RES_TEXT_COLUMNS) || std::memchr(head, '\n', RES_TEXT_COLUMNS)) {
            res_file_close(f);
            return RES_TRUNCATED;
        }
        // The line end sets the stride: CR followed by LF gives 82, and a lone CR or LF gives 81.
        // Any other byte in column 81 means the first line runs past 80 columns.
        char end = head[RES_TEXT_COLUMNS];
        if (end == '\r' && size >= RES_TEXT_COLUMNS + 2 && read_at(f, 0, head, RES_TEXT_COLUMNS + 2) &&
            head[RES_TEXT_COLUMNS + 1] == '\n') {
            f.stride = RES_TEXT_COLUMNS + 2;
        } else if (end == '\r' || end == '\n') {
            f.stride = RES_TEXT_COLUMNS + 1;
        } else {
            res_file_close(f);
            return RES_TRUNCATED;
        }
        // A last record whose line end was lost still counts.
        f.records = (size + f.stride - RES_TEXT_COLUMNS) / f.stride;
    } else {
        f.form = RES_FORM_BINARY;
        f.stride = RES_BINARY_BYTES;
        // Bytes after the last whole record are ignored, so 100 bytes of 42-byte records give 2
        // records.
        f.records = size / RES_BINARY_BYTES;
        if (f.records == 0) {
            res_file_close(f);
            return RES_EMPTY;
        }
    }
    return RES_OPENED;
}

void res_file_close(ResultFile& f) {
    // Resetting handle and count makes later reads and scans fail their checks instead of using
    // the old handle.
    if (f.handle >= 0) plat_close(f.handle);
    f.handle = -1;
    f.records = 0;
}

bool res_file_read_raw(ResultFile& f, int32_t n, std::string* out) {
    // n is 1-based. Record n starts at (n-1)*stride, so text record 3 with stride 82 starts at
    // byte 164.
    if (f.handle < 0 || n < 1 || n > f.records) return false;
    // The string is sized to record_size, so the line end is never copied into out.
    out->assign(static_cast<size_t>(record_size(f)), ' ');
    return read_at(f, static_cast<int64_t>(n - 1) * f.stride, out->data(), out->size());
}

bool res_file_header(ResultFile& f, ResultHeader* h) {
    if (f.form == RES_FORM_TEXT) {
        // The text header spans RES_TEXT_HEADER_RECORDS records, each read on its own. The binary
        // header is the first record alone.
        std::string records[RES_TEXT_HEADER_RECORDS];
        for (int k = 0; k < RES_TEXT_HEADER_RECORDS; ++k) {
            if (!res_file_read_raw(f, k + 1, &records[k])) return false;
        }
        return res_decode_text_header(records, h);
    }
    std::string raw;
    if (!res_file_read_raw(f, 1, &raw)) return false;
    res_decode_binary_header(reinterpret_cast<const uint8_t*>(raw.data()), h);
    return true;
}

ResDecode res_file_read(ResultFile& f, int32_t n, QueueRecord* out) {
    *out = QueueRecord{};
    int32_t first = f.form == RES_FORM_TEXT ? RES_TEXT_FIRST_TRANSITION : RES_BINARY_FIRST_TRANSITION;
    std::string raw;
    // Numbers below the first transition record are header records and are turned down before any
    // read.
    if (n < first || !res_file_read_raw(f, n, &raw)) return RES_NOT_RECORD;
    if (f.form == RES_FORM_TEXT) return res_decode_text(raw.data(), raw.size(), out);
    res_decode_binary(reinterpret_cast<const uint8_t*>(raw.data()), out);
    return RES_DECODED;
}

ResRecordReader res_file_reader(ResultFile& f) { return ResRecordReader{&f, read_record}; }

namespace {

// Records a scan reads at a time.
constexpr int32_t kScanRecords = 4096;

int32_t first_transition(const ResultFile& f) {
    return f.form == RES_FORM_TEXT ? RES_TEXT_FIRST_TRANSITION : RES_BINARY_FIRST_TRANSITION;
}

// Fills the buffer from record s.next on; false when nothing more can be read.
bool fill(ResultScan& s) {
    ResultFile& f = *s.file;
    // left is worked out in 64 bits, so last = INT32_MAX with next = 1 cannot overflow.
    int64_t left = static_cast<int64_t>(s.last) - s.next + 1;
    if (f.handle < 0 || left <= 0 || s.next < 1 || s.next > f.records) return false;
    int32_t want = static_cast<int32_t>(left < kScanRecords ? left : kScanRecords);
    // With 10000 records, next 9000 and last 20000, left is 11001 and is capped to 4096. It is
    // then cut to 1001 so the read stays within the file.
    if (static_cast<int64_t>(s.next) + want - 1 > f.records) want = static_cast<int32_t>(f.records - s.next + 1);
    size_t bytes = static_cast<size_t>(want) * static_cast<size_t>(f.stride);
    s.buffer.resize(bytes);
    if (plat_seek(f.handle, static_cast<int64_t>(s.next - 1) * f.stride, 0) < 0) return false;
    size_t got = 0;
    while (got < bytes) {
        long n = plat_read(f.handle, s.buffer.data() + got, bytes - got);
        // A short read stops filling instead of failing. The records are then counted from the
        // bytes that did arrive.
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    // The last record of a text file may lack its line end.
    int32_t whole = static_cast<int32_t>(got / static_cast<size_t>(f.stride));
    // With stride 82, want 2 and 162 bytes read, whole starts at 1. The 80 bytes left equal a
    // record, so whole becomes 2.
    if (whole < want && got - static_cast<size_t>(whole) * f.stride >= static_cast<size_t>(record_size(f))) ++whole;
    s.buffered_first = s.next;
    s.buffered = whole;
    return whole > 0;
}

}  // namespace

void res_scan_start(ResultScan& s, ResultFile& f, int32_t first, int32_t last) {
    s.file = &f;
    // Numbers below 1 start at record 1. buffered = 0 makes the first res_scan_next call fill.
    s.next = first < 1 ? 1 : first;
    s.last = last;
    s.buffered_first = 0;
    s.buffered = 0;
}

bool res_scan_next(ResultScan& s, int32_t* number, QueueRecord* out, ResDecode* how) {
    if (!s.file || s.next > s.last) return false;
    // A refill happens when next falls outside the buffered window, which runs from buffered_first
    // up to but not including buffered_first + buffered.
    if (s.next < s.buffered_first || s.next >= static_cast<int64_t>(s.buffered_first) + s.buffered) {
        if (!fill(s)) return false;
    }
    const ResultFile& f = *s.file;
    // The stride includes line ends, so each text record is found at its own columns inside the
    // buffer.
    const char* raw = s.buffer.data() + static_cast<size_t>(s.next - s.buffered_first) * f.stride;
    *number = s.next;
    *out = QueueRecord{};
    // Header records are still returned with their number, so the caller can pass over them.
    if (s.next < first_transition(f)) {
        *how = RES_NOT_RECORD;
    } else if (f.form == RES_FORM_TEXT) {
        *how = res_decode_text(raw, RES_TEXT_COLUMNS, out);
    } else {
        res_decode_binary(reinterpret_cast<const uint8_t*>(raw), out);
        *how = RES_DECODED;
    }
    // The range's last record ends it (so that a range up to INT32_MAX ends without overflow).
    if (s.next == s.last) {
        s.last = s.next - 1;
    } else {
        ++s.next;
    }
    return true;
}
