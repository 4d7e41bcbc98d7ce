// The result file's records: transition records, header and trailer in text and binary form.
#include "simulation/common/result_codec.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/endian.h"
#include "base/text.h"

namespace {

// Columns (1-based first column, width) of the text record.
struct Column {
    int first;
    int width;
};
constexpr Column kCause{1, 7};
constexpr Column kSource{8, 10};
constexpr Column kLevelWord{18, 10};
constexpr Column kRecordWord{28, 10};
constexpr Column kTrigger{38, 3};
constexpr Column kOutput{41, 3};
constexpr Column kLevel{44, 1};
constexpr Column kPrevious{45, 1};
constexpr Column kElement{46, 4};
constexpr Column kVariance{50, 10};
constexpr Column kDeviation{60, 10};
constexpr Column kTime{70, 10};

// Every record of a run is printed here, so no library formatting is used: the digits go
// straight into their column of a record that is blank beforehand, two at a time.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

int digit_count(uint64_t v) {
    int n = 1;
    while (v >= 10000) {
        v /= 10000;
        n += 4;
    }
    if (v >= 10) ++n;
    if (v >= 100) ++n;
    if (v >= 1000) ++n;
    return n;
}

// The decimal digits of v, ending just before end; returns where they start.
char* digits_before(char* end, uint64_t v) {
    while (v >= 100) {
        uint64_t pair = v % 100;
        v /= 100;
        end -= 2;
        end[0] = kDigitPairs[2 * pair];
        end[1] = kDigitPairs[2 * pair + 1];
    }
    if (v >= 10) {
        end -= 2;
        end[0] = kDigitPairs[2 * v];
        end[1] = kDigitPairs[2 * v + 1];
    } else {
        *--end = static_cast<char>('0' + v);
    }
    return end;
}

char* column_end(char* out, Column c) { return out + c.first - 1 + c.width; }

void put_stars(char* out, Column c) {
    for (int i = 0; i < c.width; ++i) out[c.first - 1 + i] = '*';
}

// An integer column, right-aligned in the blank record; '*' all over when its digits do
// not fit. Fits when they do (then it reads back as written).
bool put_signed(char* out, Column c, int64_t v) {
    bool negative = v < 0;
    uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    if (digit_count(magnitude) + (negative ? 1 : 0) > c.width) {
        put_stars(out, c);
        return false;
    }
    char* start = digits_before(column_end(out, c), magnitude);
    if (negative) start[-1] = '-';
    return true;
}

void put_unsigned(char* out, Column c, uint32_t v) {
    if (digit_count(v) > c.width) {
        put_stars(out, c);
        return;
    }
    digits_before(column_end(out, c), v);
}

// The decimals of a column of 10 by the integer part of v; an integer bound is passed by
// v's integer part exactly when it is passed by v.
int decimals_for(float v) {
    if (v < 10000.0f) return 5;
    if (v < 100000.0f) return 4;
    if (v < 1000000.0f) return 3;
    if (v < 10000000.0f) return 2;
    if (v < 100000000.0f) return 1;
    return 0;
}

constexpr uint64_t kPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000};

// n split at its last decimals digits (a constant divisor for each count).
void split_decimals(uint64_t n, int decimals, uint64_t* whole, uint64_t* fraction) {
    switch (decimals) {
        case 5: *whole = n / 100000; break;
        case 4: *whole = n / 10000; break;
        case 3: *whole = n / 1000; break;
        case 2: *whole = n / 100; break;
        case 1: *whole = n / 10; break;
        default: *whole = n; break;
    }
    *fraction = n - *whole * kPowersOfTen[decimals];
}

// A real column of 10 with the decimals its integer part allows, printed as printf's "%.*f"
// prints it: the value times 10^decimals rounded to the nearest integer, a tie to the even
// one, worked out exactly from the float's mantissa and exponent. Returns false (and
// stars) when it does not fit; otherwise *back receives what reading the column gives.
bool put_real(char* out, Column c, float v, double* back) {
    if (!std::isfinite(v) || std::fabs(v) >= 1e10f) {
        put_stars(out, c);
        return false;
    }
    int decimals = decimals_for(v);
    uint32_t bits = std::bit_cast<uint32_t>(v);
    bool negative = (bits >> 31) != 0;
    int exponent = static_cast<int>((bits >> 23) & 0xFFu);
    uint64_t mantissa = bits & 0x7FFFFFu;
    int shift;   // |v| = mantissa * 2^-shift
    if (exponent == 0) {
        shift = 149;
    } else {
        mantissa |= 0x800000u;
        shift = 150 - exponent;
    }
    uint64_t scaled = mantissa * kPowersOfTen[decimals];   // below 2^41
    uint64_t n;
    if (shift <= 0) {
        n = scaled << -shift;   // |v| < 10^10: below 2^51
    } else if (shift >= 63) {
        n = 0;                  // below 2^-22: rounds to 0
    } else {
        n = scaled >> shift;
        uint64_t rest = scaled - (n << shift);
        uint64_t half = uint64_t{1} << (shift - 1);
        if (rest > half || (rest == half && (n & 1) != 0)) ++n;
    }
    uint64_t whole;
    uint64_t fraction;
    split_decimals(n, decimals, &whole, &fraction);
    int length = digit_count(whole) + (negative ? 1 : 0) + (decimals > 0 ? decimals + 1 : 0);
    if (length > c.width) {
        put_stars(out, c);
        return false;
    }
    char* p = column_end(out, c);
    if (decimals > 0) {
        int k = decimals;
        for (; k >= 2; k -= 2) {
            uint64_t pair = fraction % 100;
            fraction /= 100;
            p -= 2;
            p[0] = kDigitPairs[2 * pair];
            p[1] = kDigitPairs[2 * pair + 1];
        }
        if (k == 1) *--p = static_cast<char>('0' + fraction);
        *--p = '.';
    }
    p = digits_before(p, whole);
    if (negative) p[-1] = '-';
    // The column read back: the nearest double to n / 10^decimals, as one division of exact
    // values gives it, with the printed sign.
    double value = static_cast<double>(n) / static_cast<double>(kPowersOfTen[decimals]);
    *back = negative ? -value : value;
    return true;
}

// The text of a column without its blanks; empty when it is blank. Columns are at most
// 10 wide.
struct ColumnText {
    char s[16];
    size_t n = 0;
    bool empty() const { return n == 0; }
    size_t size() const { return n; }
    char operator[](size_t i) const { return s[i]; }
};

ColumnText column_text(const char* record, size_t length, Column c) {
    ColumnText t;
    for (int i = 0; i < c.width; ++i) {
        size_t at = static_cast<size_t>(c.first - 1 + i);
        char ch = at < length ? record[at] : ' ';
        if (ch != ' ') t.s[t.n++] = ch;
    }
    t.s[t.n] = '\0';
    return t;
}

bool is_overflow(const ColumnText& t) {
    if (t.empty()) return false;
    for (size_t i = 0; i < t.n; ++i)
        if (t.s[i] != '*') return false;
    return true;
}

// A decimal integer of the column, optionally signed, within [lo, hi].
bool parse_integer(const ColumnText& s, int64_t lo, int64_t hi, int64_t* value) {
    if (s.empty()) return false;
    size_t i = 0;
    bool negative = false;
    if (s[0] == '-' || s[0] == '+') {
        negative = s[0] == '-';
        i = 1;
    }
    if (i >= s.size()) return false;
    int64_t v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
        if (v > 9999999999LL) return false;
    }
    if (negative) v = -v;
    if (v < lo || v > hi) return false;
    *value = v;
    return true;
}

bool parse_real(const ColumnText& s, double* value) {
    if (s.empty()) return false;
    // from_chars reads the plain decimal form that the writer makes, exactly as strtod
    // does; anything else (a sign '+', hexadecimal) is left to strtod.
    double v = 0.0;
    auto r = std::from_chars(s.s, s.s + s.n, v);
    if (r.ec == std::errc() && r.ptr == s.s + s.n) {
        if (!std::isfinite(v)) return false;
        *value = v;
        return true;
    }
    char* end = nullptr;
    v = std::strtod(s.s, &end);
    if (!end || *end != '\0' || !std::isfinite(v)) return false;
    *value = v;
    return true;
}

enum Field { FIELD_OK, FIELD_STAR, FIELD_BAD };

Field integer_field(const char* record, size_t length, Column c, int64_t lo, int64_t hi, int64_t* v) {
    ColumnText s = column_text(record, length, c);
    if (is_overflow(s)) return FIELD_STAR;
    return parse_integer(s, lo, hi, v) ? FIELD_OK : FIELD_BAD;
}

Field real_field(const char* record, size_t length, Column c, double* v) {
    ColumnText s = column_text(record, length, c);
    if (is_overflow(s)) return FIELD_STAR;
    return parse_real(s, v) ? FIELD_OK : FIELD_BAD;
}

void put_text(std::string& record, int column, const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        size_t at = static_cast<size_t>(column - 1) + i;
        if (at >= record.size()) break;
        record[at] = text[i];
    }
}

// A 16-column field of the header records: right-aligned, '*' when it does not fit.
std::string header_field(const char* text) {
    size_t n = std::strlen(text);
    if (n > 16) return std::string(16, '*');
    return std::string(16 - n, ' ') + text;
}

std::string header_real(double v) {
    char text[400];
    std::snprintf(text, sizeof text, "%.3f", std::isfinite(v) ? v : 0.0);
    return header_field(text);
}

std::string header_integer(int64_t v) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(v));
    return header_field(text);
}

void put_float(uint8_t* p, float v) { le_put32(p, std::bit_cast<uint32_t>(v)); }
float get_float(const uint8_t* p) { return std::bit_cast<float>(le_get32(p)); }
}  // namespace

// ---- Transition records ------------------------------------------------------------------------

ResDecode res_encode_text_read_back(const QueueRecord& r, char out[RES_TEXT_COLUMNS], QueueRecord* back) {
    std::memset(out, ' ', RES_TEXT_COLUMNS);
    QueueRecord b = r;
    bool lost = false;
    if (!put_signed(out, kCause, r.cause)) {
        b.cause = 0;
        lost = true;
    }
    put_unsigned(out, kSource, static_cast<uint32_t>(r.source_word));
    put_unsigned(out, kLevelWord, static_cast<uint32_t>(r.level_word));
    put_unsigned(out, kRecordWord, static_cast<uint32_t>(r.record_word));
    // A narrow column that does not fit reads back from the packed words.
    uint32_t source = static_cast<uint32_t>(r.source_word);
    uint32_t level_word = static_cast<uint32_t>(r.level_word);
    if (!put_signed(out, kTrigger, r.trigger_pin)) {
        b.trigger_pin = static_cast<int16_t>(-static_cast<int>((level_word >> 20) & 0xFFu));
    }
    if (!put_signed(out, kOutput, r.output_pin)) b.output_pin = static_cast<int16_t>((source >> 23) & 0x1FFu);
    if (!put_signed(out, kLevel, r.level)) b.level = static_cast<uint8_t>(level_word >> 28);
    if (!put_signed(out, kPrevious, r.previous_level)) {
        b.previous_level = 0;
        lost = true;
    }
    if (!put_signed(out, kElement, r.element)) b.element = static_cast<int32_t>(source & 0x7FFFFFu);
    double value = 0.0;
    b.variance = put_real(out, kVariance, r.variance, &value) ? static_cast<float>(value) : (lost = true, 0.0f);
    b.delay_deviation =
        put_real(out, kDeviation, r.delay_deviation, &value) ? static_cast<float>(value) : (lost = true, 0.0f);
    b.time = put_real(out, kTime, static_cast<float>(r.time), &value) ? value : (lost = true, 0.0);
    if (back) *back = b;
    return lost ? RES_OVERFLOWED : RES_DECODED;
}

void res_encode_text(const QueueRecord& r, char out[RES_TEXT_COLUMNS]) { res_encode_text_read_back(r, out, nullptr); }

bool res_text_is_transition(const char* record, size_t length) {
    return length >= 17 && record[16] >= '0' && record[16] <= '9';
}

ResDecode res_decode_text(const char* record, size_t length, QueueRecord* out) {
    *out = QueueRecord{};
    if (!res_text_is_transition(record, length)) return RES_NOT_RECORD;
    bool lost = false;
    int64_t v = 0;
    // The packed words come first: narrow columns fall back on them.
    if (integer_field(record, length, kSource, 0, UINT32_MAX, &v) != FIELD_OK) return RES_NOT_RECORD;
    uint32_t source = static_cast<uint32_t>(v);
    if (integer_field(record, length, kLevelWord, 0, UINT32_MAX, &v) != FIELD_OK) return RES_NOT_RECORD;
    uint32_t level_word = static_cast<uint32_t>(v);
    if (integer_field(record, length, kRecordWord, 0, UINT32_MAX, &v) != FIELD_OK) return RES_NOT_RECORD;
    out->source_word = static_cast<int32_t>(source);
    out->level_word = static_cast<int32_t>(level_word);
    out->record_word = static_cast<int32_t>(v);

    switch (integer_field(record, length, kCause, INT32_MIN, INT32_MAX, &v)) {
    case FIELD_OK: out->cause = static_cast<int32_t>(v); break;
    case FIELD_STAR: lost = true; break;
    case FIELD_BAD: return RES_NOT_RECORD;
    }
    switch (integer_field(record, length, kTrigger, INT16_MIN, INT16_MAX, &v)) {
    case FIELD_OK: out->trigger_pin = static_cast<int16_t>(v); break;
    case FIELD_STAR: out->trigger_pin = static_cast<int16_t>(-static_cast<int>((level_word >> 20) & 0xFFu)); break;
    case FIELD_BAD: return RES_NOT_RECORD;
    }
    switch (integer_field(record, length, kOutput, INT16_MIN, INT16_MAX, &v)) {
    case FIELD_OK: out->output_pin = static_cast<int16_t>(v); break;
    case FIELD_STAR: out->output_pin = static_cast<int16_t>((source >> 23) & 0x1FFu); break;
    case FIELD_BAD: return RES_NOT_RECORD;
    }
    switch (integer_field(record, length, kLevel, 0, 9, &v)) {
    case FIELD_OK: out->level = static_cast<uint8_t>(v); break;
    case FIELD_STAR: out->level = static_cast<uint8_t>(level_word >> 28); break;
    case FIELD_BAD: return RES_NOT_RECORD;
    }
    switch (integer_field(record, length, kPrevious, 0, 9, &v)) {
    case FIELD_OK: out->previous_level = static_cast<uint8_t>(v); break;
    case FIELD_STAR: lost = true; break;
    case FIELD_BAD: return RES_NOT_RECORD;
    }
    switch (integer_field(record, length, kElement, INT32_MIN, INT32_MAX, &v)) {
    case FIELD_OK: out->element = static_cast<int32_t>(v); break;
    case FIELD_STAR: out->element = static_cast<int32_t>(source & 0x7FFFFFu); break;
    case FIELD_BAD: return RES_NOT_RECORD;
    }
    double real = 0.0;
    const Column reals[3] = {kVariance, kDeviation, kTime};
    double values[3] = {0.0, 0.0, 0.0};
    for (int k = 0; k < 3; ++k) {
        switch (real_field(record, length, reals[k], &real)) {
        case FIELD_OK: values[k] = real; break;
        case FIELD_STAR: lost = true; break;
        case FIELD_BAD: return RES_NOT_RECORD;
        }
    }
    out->variance = static_cast<float>(values[0]);
    out->delay_deviation = static_cast<float>(values[1]);
    out->time = values[2];
    return lost ? RES_OVERFLOWED : RES_DECODED;
}

void res_encode_binary(const QueueRecord& r, uint8_t out[RES_BINARY_BYTES]) {
    le_put32(out + 0, static_cast<uint32_t>(r.cause));
    le_put32(out + 4, static_cast<uint32_t>(r.source_word));
    le_put32(out + 8, static_cast<uint32_t>(r.level_word));
    le_put32(out + 12, static_cast<uint32_t>(r.record_word));
    le_put16(out + 16, static_cast<uint16_t>(r.trigger_pin));
    le_put16(out + 18, static_cast<uint16_t>(r.output_pin));
    out[20] = r.level;
    out[21] = r.previous_level;
    le_put32(out + 22, static_cast<uint32_t>(r.element));
    put_float(out + 26, r.variance);
    put_float(out + 30, r.delay_deviation);
    le_put_double(out + 34, r.time);
}

void res_decode_binary(const uint8_t in[RES_BINARY_BYTES], QueueRecord* out) {
    out->cause = static_cast<int32_t>(le_get32(in + 0));
    out->source_word = static_cast<int32_t>(le_get32(in + 4));
    out->level_word = static_cast<int32_t>(le_get32(in + 8));
    out->record_word = static_cast<int32_t>(le_get32(in + 12));
    out->trigger_pin = static_cast<int16_t>(le_get16(in + 16));
    out->output_pin = static_cast<int16_t>(le_get16(in + 18));
    out->level = in[20];
    out->previous_level = in[21];
    out->element = static_cast<int32_t>(le_get32(in + 22));
    out->variance = get_float(in + 26);
    out->delay_deviation = get_float(in + 30);
    out->time = le_get_double(in + 34);
}

// ---- Header ---------------------------------------------------------------------------------------

void res_encode_text_header(const ResultHeader& h, std::string records[RES_TEXT_HEADER_RECORDS]) {
    for (int k = 0; k < RES_TEXT_HEADER_RECORDS; ++k) records[k].assign(RES_TEXT_COLUMNS, ' ');
    put_text(records[0], 1, "Simulation done:     " + h.date_time + " ");
    put_text(records[0], 55, std::string(h.stamped_network ? "by TALVEK-B C1.0" : "by TALVEB II.4.0") + " ");
    if (h.status == RES_STATUS_INITIAL || h.status == RES_STATUS_SETTLED) {
        records[0][RES_TEXT_COLUMNS - 1] = static_cast<char>('0' + h.status);
    }
    put_text(records[1], 1, "Based on: " + h.design + ".xr  " + h.network_stamp + " ");
    put_text(records[2], 11, h.design + ".sti " + h.stimuli_stamp + " ");
    put_text(records[3], 1,
             header_real(h.current_time) + header_real(h.start_time) + header_integer(h.records) +
                 header_real(h.confidence_percent) + header_integer(h.transitions));
    put_text(records[4], 1,
             header_integer(h.to_x) + header_integer(h.connections) + header_integer(h.errors) +
                 header_integer(h.connection_delay) + header_integer(h.first_transition));
}

bool res_decode_text_header(const std::string records[RES_TEXT_HEADER_RECORDS], ResultHeader* h) {
    *h = ResultHeader{};
    const std::string& first = records[0];
    if (first.compare(0, 10, "Simulation") != 0) return false;
    char status = first.size() >= 80 ? first[79] : ' ';
    h->status = status == '0' ? RES_STATUS_INITIAL : status == '1' ? RES_STATUS_SETTLED : RES_STATUS_COMPLETE;
    h->date_time = first.size() > 21 ? text_trimmed(first.substr(21, 19), TEXT_TRIM_BOTH, TEXT_BLANKS_SPACE) : std::string();
    h->stamped_network = first.size() >= 65 && first.compare(54, 11, "by TALVEK-B") == 0;
    std::string second = text_trimmed(records[1], TEXT_TRIM_BOTH, TEXT_BLANKS_SPACE);
    size_t xr = second.find(".xr  ");
    if (second.compare(0, 10, "Based on: ") == 0 && xr != std::string::npos) {
        h->design = second.substr(10, xr - 10);
        h->network_stamp = text_trimmed(second.substr(xr + 5), TEXT_TRIM_BOTH, TEXT_BLANKS_SPACE);
    }
    std::string third = text_trimmed(records[2], TEXT_TRIM_BOTH, TEXT_BLANKS_SPACE);
    size_t sti = third.find(".sti ");
    if (sti != std::string::npos) h->stimuli_stamp = text_trimmed(third.substr(sti + 5), TEXT_TRIM_BOTH, TEXT_BLANKS_SPACE);
    // Records 4 and 5 are read as numbers in free format, as the analysis reads them.
    double v[10];
    int n = 0;
    for (int k = 3; k <= 4; ++k) {
        const char* p = records[k].c_str();
        char* end = nullptr;
        for (;;) {
            double x = std::strtod(p, &end);
            if (end == p) break;
            if (n < 10) v[n] = x;
            ++n;
            p = end;
        }
    }
    if (n < 9 || n > 10) return false;
    if (n == 9) v[9] = RES_TEXT_FIRST_TRANSITION;
    // Every number is finite, and the counts are whole numbers that 32 bits hold.
    for (int k = 0; k < 10; ++k) {
        if (!std::isfinite(v[k])) return false;
        bool count = k == 2 || (k >= 4 && k <= 9);
        if (count && (v[k] != std::trunc(v[k]) || v[k] < INT32_MIN || v[k] > INT32_MAX)) return false;
    }
    h->current_time = v[0];
    h->start_time = v[1];
    h->records = static_cast<int32_t>(v[2]);
    h->confidence_percent = v[3];
    h->transitions = static_cast<int32_t>(v[4]);
    h->to_x = static_cast<int32_t>(v[5]);
    h->connections = static_cast<int32_t>(v[6]);
    h->errors = static_cast<int32_t>(v[7]);
    h->connection_delay = static_cast<uint8_t>(v[8] != 0.0);
    h->first_transition = static_cast<int32_t>(v[9]);
    return true;
}

void res_encode_binary_header(const ResultHeader& h, uint8_t out[RES_BINARY_BYTES]) {
    std::memset(out, 0, RES_BINARY_BYTES);
    le_put32(out + 0, static_cast<uint32_t>(h.records));
    le_put32(out + 4, static_cast<uint32_t>(h.transitions));
    le_put32(out + 8, static_cast<uint32_t>(h.to_x));
    le_put32(out + 12, static_cast<uint32_t>(h.status == RES_STATUS_INITIAL ? 0 : h.connections));
    le_put16(out + 16, static_cast<uint16_t>(h.status));
    int32_t errors = h.errors > INT16_MAX ? INT16_MAX : h.errors < 0 ? 0 : h.errors;
    le_put16(out + 18, static_cast<uint16_t>(errors));
    out[20] = h.connection_delay ? 1 : 0;
    put_float(out + 26, static_cast<float>(h.confidence_percent));
    put_float(out + 30, static_cast<float>(h.start_time));
    le_put_double(out + 34, h.current_time);
}

void res_decode_binary_header(const uint8_t in[RES_BINARY_BYTES], ResultHeader* h) {
    *h = ResultHeader{};
    h->records = static_cast<int32_t>(le_get32(in + 0));
    h->transitions = static_cast<int32_t>(le_get32(in + 4));
    h->to_x = static_cast<int32_t>(le_get32(in + 8));
    h->connections = static_cast<int32_t>(le_get32(in + 12));
    h->status = static_cast<ResStatus>(static_cast<int16_t>(le_get16(in + 16)));
    h->errors = static_cast<int16_t>(le_get16(in + 18));
    h->connection_delay = in[20];
    h->confidence_percent = get_float(in + 26);
    h->start_time = get_float(in + 30);
    h->current_time = le_get_double(in + 34);
    h->first_transition = RES_BINARY_FIRST_TRANSITION;
}

// ---- Trailer ----------------------------------------------------------------------------------------

int32_t res_trailer_records(int32_t connections) {
    if (connections <= 0) return 0;
    return (connections + RES_TRAILER_FIELDS - 1) / RES_TRAILER_FIELDS;
}

void res_encode_trailer(int32_t connections, int32_t k, char out[RES_TEXT_COLUMNS]) {
    std::memset(out, ' ', RES_TEXT_COLUMNS);
    int64_t first = static_cast<int64_t>(k) * RES_TRAILER_FIELDS;
    int64_t fields = connections - first;
    if (fields > RES_TRAILER_FIELDS) fields = RES_TRAILER_FIELDS;
    for (int64_t i = 0; i < fields; ++i) out[2 * i + 1] = '0';
}
