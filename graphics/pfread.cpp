// Picture-file reader (see pfread.h).

#include "graphics/pfread.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/text.h"

namespace {

bool begins_gksm(const PictureReader* r) {
    return r->length >= 4 && std::strncmp(r->record, "GKSM", 4) == 0;
}

// Reads the next line into the record buffer; LF, CR LF and a lone CR end a line. The new
// record belongs to no item until the caller says so.
bool read_line(PictureReader* r) {
    r->length = 0;
    r->column = 0;
    r->have_record = false;
    r->in_item = false;
    if (r->eof || !r->stream) return false;
    bool got = false;
    for (;;) {
        int c = r->pushed_back;
        if (c >= 0) r->pushed_back = -1;
        else c = plat_stream_getc(r->stream);
        if (c < 0) {
            r->eof = true;
            break;
        }
        ++r->consumed;
        got = true;
        if (c == '\n') break;
        if (c == '\r') {
            int d = plat_stream_getc(r->stream);
            if (d == '\n') ++r->consumed;
            else r->pushed_back = d;   // a lone CR ends the line; d starts the next one
            break;
        }
        if (r->length < PFR_RECORD_CAP - 1) r->record[r->length++] = static_cast<char>(c);
    }
    r->record[r->length] = '\0';
    if (!got) return false;
    ++r->record_number;
    r->have_record = true;
    return true;
}

// The item number of a record that starts an item ("GKSM", blanks, an integer).
bool item_number_of(const PictureReader* r, int32_t* item, int* after) {
    const char* rec = r->record;
    int length = r->length;
    if (length < 5 || !begins_gksm(r) || !text_is_blank_char(rec[4], TEXT_BLANKS_SPACE_TAB)) return false;
    int i = 4;
    while (i < length && text_is_blank_char(rec[i], TEXT_BLANKS_SPACE_TAB)) ++i;
    int start = i;
    if (i < length && (rec[i] == '-' || rec[i] == '+')) ++i;
    int digits = 0;
    long long v = 0;
    while (i < length && rec[i] >= '0' && rec[i] <= '9') {
        if (v < 1000000000) v = v * 10 + (rec[i] - '0');
        ++i;
        ++digits;
    }
    if (digits == 0 || (i < length && !text_is_blank_char(rec[i], TEXT_BLANKS_SPACE_TAB)) || v >= 1000000000) return false;
    *item = static_cast<int32_t>(rec[start] == '-' ? -v : v);
    *after = i;
    return true;
}

// Reads the next record as a continuation of the current item. False at the end of the
// file or when the record begins with "GKSM" (it is kept for pfr_next_item).
bool continue_item(PictureReader* r) {
    if (!read_line(r) || begins_gksm(r)) return false;
    r->in_item = true;
    return true;
}

// Positions the reader at the next field of the current item, reading continuation
// records as needed. False when the item has no further field.
bool next_field(PictureReader* r) {
    for (;;) {
        if (!r->have_record || !r->in_item) return false;
        while (r->column < r->length && text_is_blank_char(r->record[r->column], TEXT_BLANKS_SPACE_TAB)) ++r->column;
        if (r->column < r->length) return true;
        if (!continue_item(r)) return false;
    }
}

int field_end(const PictureReader* r) {
    int e = r->column;
    while (e < r->length && !text_is_blank_char(r->record[e], TEXT_BLANKS_SPACE_TAB)) ++e;
    return e;
}

}  // namespace

int pfr_open(PictureReader* r, const char* name) {
    std::memset(r, 0, sizeof *r);
    r->item = -1;
    r->pushed_back = -1;
    r->size = plat_file_size(name);
    r->stream = plat_stream_open(name, PLAT_STREAM_READ_BYTES);
    if (!r->stream) return 0;
    if (r->size < 0) r->size = 0;
    return 1;
}

void pfr_close(PictureReader* r) {
    if (r->stream) plat_stream_close(r->stream);
    r->stream = nullptr;
    r->have_record = false;
    r->in_item = false;
    r->eof = true;
}

int pfr_next_item(PictureReader* r, int32_t* item) {
    for (;;) {
        int32_t n;
        int after;
        if (r->have_record && !r->in_item && item_number_of(r, &n, &after)) {
            r->in_item = true;
            r->column = after;
            r->item = n;
            *item = n;
            return 1;
        }
        if (!read_line(r)) return 0;
    }
}

int pfr_integer(PictureReader* r, int32_t* value) {
    if (!next_field(r)) return 0;
    int e = field_end(r);
    const char* p = r->record + r->column;
    int i = 0, n = e - r->column;
    bool negative = false;
    if (i < n && (p[i] == '-' || p[i] == '+')) negative = p[i++] == '-';
    if (i == n) return 0;
    long long v = 0;
    for (; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9') return 0;
        v = v * 10 + (p[i] - '0');
        if (v > 2147483647LL) return 0;
    }
    *value = static_cast<int32_t>(negative ? -v : v);
    r->column = e;
    return 1;
}

int pfr_real(PictureReader* r, double* value) {
    if (!next_field(r)) return 0;
    int e = field_end(r);
    int n = e - r->column;
    if (n > 63) return 0;
    char token[64];
    std::memcpy(token, r->record + r->column, static_cast<size_t>(n));
    token[n] = '\0';
    // Plain decimal notation only: sign, digits, one point, an optional exponent.
    for (int i = 0; i < n; ++i) {
        char c = token[i];
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return 0;
    }
    char* end = nullptr;
    double v = std::strtod(token, &end);
    if (end != token + n || !std::isfinite(v)) return 0;
    *value = v;
    r->column = e;
    return 1;
}

int pfr_word(PictureReader* r, char* out, size_t cap) {
    if (cap == 0 || !next_field(r)) return 0;
    int e = field_end(r);
    size_t n = static_cast<size_t>(e - r->column);
    if (n > cap - 1) n = cap - 1;
    std::memcpy(out, r->record + r->column, n);
    out[n] = '\0';
    r->column = e;
    return 1;
}

int pfr_text(PictureReader* r, int32_t length, char* out, size_t cap) {
    if (length < 0 || length > PFR_TEXT_MAX || cap < static_cast<size_t>(length) + 1) return 0;
    if (!r->have_record || !r->in_item) return 0;
    if (length == 0) {
        out[0] = '\0';
        return 1;
    }
    if (r->column < r->length) {
        // The blank behind the length; the string follows it, or opens the next record
        // when it did not fit behind it.
        if (!text_is_blank_char(r->record[r->column], TEXT_BLANKS_SPACE_TAB)) return 0;
        ++r->column;
        if (r->column >= r->length && !continue_item(r)) return 0;
    } else if (r->length >= 80) {
        // The length filled the record, so the blank opens the next one; the string
        // follows it there, or on the record after when it did not fit either (the record
        // of the lone blank is then trimmed to nothing).
        if (!continue_item(r)) return 0;
        if (r->length > 0 && text_is_blank_char(r->record[0], TEXT_BLANKS_SPACE_TAB)) r->column = 1;
        if (r->column >= r->length && !continue_item(r)) return 0;
    } else {
        // The blank fitted but the string did not; the trimmed record lost the blank.
        if (!continue_item(r)) return 0;
    }
    if (r->length - r->column < length) return 0;
    std::memcpy(out, r->record + r->column, static_cast<size_t>(length));
    out[length] = '\0';
    r->column += length;
    return 1;
}

int pfr_count_fits(const PictureReader* r, int32_t count, int fields_per_unit) {
    if (count < 0 || fields_per_unit < 1) return 0;
    long long left = r->size - r->consumed;
    if (r->have_record) left += r->length - r->column;
    if (left < 0) left = 0;
    return static_cast<long long>(count) * fields_per_unit * 2 <= left + 1 ? 1 : 0;
}

int pfr_points(PictureReader* r, int32_t count, float* xy) {
    if (!pfr_count_fits(r, count, 2)) return 0;
    for (int32_t i = 0; i < count; ++i) {
        double x, y;
        if (!pfr_real(r, &x) || !pfr_real(r, &y)) return 0;
        xy[2 * i] = static_cast<float>(x);
        xy[2 * i + 1] = static_cast<float>(y);
    }
    return 1;
}
