// The result file's records: transition records, header and trailer in text and binary form.
#include "simulation/common/result_codec.h"

#include <bit>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>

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

// Where column c begins in the record.
char* at(char* record, Column c) { return record + c.first - 1; }

// Every record of a run is printed here, so no library formatting is used. The digits of a
// column are worked out side by side in the bytes of one word (the first digit in the
// lowest byte) with a few multiplications, and each column, blanks included, goes into the
// record with one or two stores of exactly its width.

constexpr uint64_t kEachByte = 0x0101010101010101u;

// The four decimal digits of v < 10000, one a byte, the first in the lowest byte.
uint32_t four_digits(uint32_t v) {
    uint32_t hundreds = (v * 5243u) >> 19;                     // v / 100 for v < 43699
    uint32_t pairs = hundreds | ((v - 100u * hundreds) << 16);  // two halves below 100
    uint32_t tens = ((pairs * 103u) >> 10) & 0x000F000Fu;       // each half / 10
    return tens | ((pairs - 10u * tens) << 8);
}

// The eight decimal digits of v < 10^8, one a byte, the first in the lowest byte.
uint64_t eight_digits(uint32_t v) {
    uint64_t merged = (v / 10000u) | (static_cast<uint64_t>(v % 10000u) << 32);
    uint64_t hundreds = ((merged * 10486u) >> 20) & 0x0000007F0000007Fu;  // each half / 100
    uint64_t pairs = hundreds | ((merged - 100u * hundreds) << 16);      // four quarters below 100
    uint64_t tens = ((pairs * 103u) >> 10) & 0x000F000F000F000Fu;       // each quarter / 10
    return tens | ((pairs - 10u * tens) << 8);
}

// The digits of `bytes` digit bytes as characters, right-aligned: the leading zeros but the
// last become blanks, and the blank before the first digit a '-' when negative. `digits`
// receives the number of digits shown.
uint64_t aligned_digits(uint64_t raw, int bytes, bool negative, int* digits) {
    // Leading zero bytes, at most bytes - 1 (a lone 0 is shown).
    int zeros = std::countr_zero(raw | (uint64_t{1} << (8 * (bytes - 1)))) >> 3;
    *digits = bytes - zeros;
    uint64_t blanks = zeros > 0 ? (uint64_t{1} << (8 * zeros)) - 1 : 0;   // their bytes
    uint64_t text = raw + '0' * kEachByte - (blanks & (('0' - ' ') * kEachByte));
    if (negative && zeros > 0) text += static_cast<uint64_t>('-' - ' ') << (8 * (zeros - 1));
    return text;
}

// The low `width` bytes of `text` at p, the lowest first.
template <int Width>
void store(char* p, uint64_t text) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(p, &text, Width);
    } else {
        for (int k = 0; k < Width; ++k) p[k] = static_cast<char>(text >> (8 * k));
    }
}

// An integer of `width` columns at p: its magnitude right-aligned, a '-' before it when
// negative. False, with nothing written, when it does not fit.
template <int Width>
inline __attribute__((always_inline)) bool put_aligned(char* p, uint64_t magnitude, bool negative) {
    static_assert(Width >= 1 && Width <= 10 && Width != 9);
    int digits = 0;
    if constexpr (Width == 1) {
        if (magnitude > 9 || negative) return false;
        p[0] = static_cast<char>('0' + magnitude);
    } else if constexpr (Width <= 4) {
        if (magnitude < 10) {   // one digit, the common case of pins and elements
            uint64_t text = (' ' * kEachByte) + (static_cast<uint64_t>('0' - ' ' + magnitude) << (8 * (Width - 1)));
            if (negative) text += static_cast<uint64_t>('-' - ' ') << (8 * (Width - 2));
            store<Width>(p, text);
            return true;
        }
        if (magnitude >= 10000) return false;
        uint64_t text = aligned_digits(four_digits(static_cast<uint32_t>(magnitude)), 4, negative, &digits);
        if (digits + (negative ? 1 : 0) > Width) return false;
        store<Width>(p, text >> (8 * (4 - Width)));
    } else if constexpr (Width <= 8) {
        if (magnitude >= 100000000) return false;
        uint64_t text = aligned_digits(eight_digits(static_cast<uint32_t>(magnitude)), 8, negative, &digits);
        if (digits + (negative ? 1 : 0) > Width) return false;
        store<Width>(p, text >> (8 * (8 - Width)));
    } else {
        // Ten columns: the two leading digits apart, the last eight in one word.
        if (magnitude >= 10000000000u) return false;
        uint32_t high = static_cast<uint32_t>(magnitude / 100000000u);
        uint32_t low = static_cast<uint32_t>(magnitude - uint64_t{high} * 100000000u);
        uint64_t raw = eight_digits(low);
        char lead[2] = {' ', ' '};
        uint64_t text;
        if (high == 0) {
            text = aligned_digits(raw, 8, negative, &digits);
            if (negative && digits == 8) lead[1] = '-';
        } else {
            if (high >= 10 && negative) return false;
            text = raw + '0' * kEachByte;
            lead[0] = high >= 10 ? static_cast<char>('0' + high / 10) : negative ? '-' : ' ';
            lead[1] = static_cast<char>('0' + high % 10);
        }
        p[0] = lead[0];
        p[1] = lead[1];
        store<8>(p + 2, text);
    }
    return true;
}

// A packed word at p: unsigned, and ten columns always hold it.
inline void put_word(char* p, uint32_t v) {
    uint32_t high = v / 100000000u;   // at most 42
    uint64_t raw = eight_digits(v - high * 100000000u);
    if (high == 0) {
        int digits = 0;
        store<2>(p, ' ' * kEachByte);
        store<8>(p + 2, aligned_digits(raw, 8, false, &digits));
    } else {
        p[0] = high >= 10 ? static_cast<char>('0' + high / 10) : ' ';
        p[1] = static_cast<char>('0' + high % 10);
        store<8>(p + 2, raw + '0' * kEachByte);
    }
}

void put_stars(char* p, int width) { std::memset(p, '*', static_cast<size_t>(width)); }

// A real of ten columns with `Decimals` decimals, n being its magnitude times 10^Decimals:
// the whole part right-aligned with its sign, the point and the decimals. False, with
// nothing written, when it does not fit.
template <int Decimals>
bool put_fixed(char* p, uint64_t n, bool negative) {
    if constexpr (Decimals == 0) {
        return put_aligned<10>(p, n, negative);
    } else {
        constexpr uint64_t kScale = Decimals == 5 ? 100000 : Decimals == 4 ? 10000 : Decimals == 3 ? 1000
                                    : Decimals == 2 ? 100 : 10;
        uint64_t whole = n / kScale;
        uint32_t fraction = static_cast<uint32_t>(n - whole * kScale);
        if (!put_aligned<9 - Decimals>(p, whole, negative)) return false;
        p[9 - Decimals] = '.';
        if constexpr (Decimals == 5) {
            store<5>(p + 5, (eight_digits(fraction) + '0' * kEachByte) >> 24);
        } else {
            store<Decimals>(p + 10 - Decimals, (four_digits(fraction) + '0' * kEachByte) >> (8 * (4 - Decimals)));
        }
        return true;
    }
}

constexpr double kScales[] = {1.0, 10.0, 100.0, 1000.0, 10000.0, 100000.0};

// x >= 0, below 2^52, rounded to the nearest integer, a tie to the even one, as the machine's
// arithmetic rounds by default: added to 2^52, whose last place is 1, the sum keeps that
// integer in its low bits. Where sums are worked out wider than a double, the library rounds.
inline uint64_t rounded(double x) {
#if FLT_EVAL_METHOD == 0
    static_assert(std::numeric_limits<double>::is_iec559 && std::numeric_limits<double>::digits == 53);
    constexpr double kTwo52 = 4503599627370496.0;
    return std::bit_cast<uint64_t>(x + kTwo52) - std::bit_cast<uint64_t>(kTwo52);
#else
    return static_cast<uint64_t>(std::nearbyint(x));
#endif
}

bool put_real_wide(char* p, float magnitude, bool negative, double* back);

// A real column of 10 as printf's "%.*f" prints it, with five decimals below 10000 (and for
// every negative value), four below 100000, and so on to none from 100000000: the value
// times 10^decimals rounded to the nearest integer, a tie to the even one. That product is
// exact in a double (24 bits of mantissa by at most 17 bits of power). Returns false (and
// stars) when it does not fit; otherwise *back receives what reading the column gives: the
// nearest double to the rounded product over 10^decimals, which one division of these exact
// values gives (the value itself when nothing was rounded off).
inline __attribute__((always_inline)) bool put_real(char* p, float v, double* back) {
    uint32_t bits = std::bit_cast<uint32_t>(v);
    bool negative = (bits >> 31) != 0;
    float magnitude = std::bit_cast<float>(bits & 0x7FFFFFFFu);
    if (magnitude < (negative ? 1000.0f : 10000.0f)) {
        // Five decimals, and room for them: no float below 10000 (1000) rounds up to it.
        auto n = static_cast<uint32_t>(rounded(static_cast<double>(magnitude) * 100000.0));
        uint32_t whole = n / 100000;
        uint32_t fraction = n - whole * 100000;
        uint32_t tenths = fraction / 10;
        // The whole part's four digits and the first four decimals side by side, as
        // eight_digits has them after its first split.
        uint64_t merged = whole | (static_cast<uint64_t>(tenths) << 32);
        uint64_t hundreds = ((merged * 10486u) >> 20) & 0x0000007F0000007Fu;
        uint64_t pairs = hundreds | ((merged - 100u * hundreds) << 16);
        uint64_t tens = ((pairs * 103u) >> 10) & 0x000F000F000F000Fu;
        uint64_t raw = tens | ((pairs - 10u * tens) << 8);
        int digits = 0;
        uint64_t text = aligned_digits(raw, 4, negative, &digits);   // blanks in the whole part only
        store<4>(p, text);
        p[4] = '.';
        store<4>(p + 5, text >> 32);
        p[9] = static_cast<char>('0' + (fraction - 10 * tenths));
        double value = static_cast<double>(n) / 100000.0;
        *back = negative ? -value : value;
        return true;
    }
    return put_real_wide(p, magnitude, negative, back);
}

// put_real of a magnitude from 10000 up (1000 when negative), or none: fewer decimals, or '*'.
[[gnu::noinline]] bool put_real_wide(char* p, float magnitude, bool negative, double* back) {
    if (!(magnitude < 1e10f)) {   // not-numbers and infinities too
        put_stars(p, 10);
        return false;
    }
    int decimals = negative || magnitude < 10000.0f  ? 5
                   : magnitude < 100000.0f          ? 4
                   : magnitude < 1000000.0f         ? 3
                   : magnitude < 10000000.0f        ? 2
                   : magnitude < 100000000.0f       ? 1
                                                    : 0;
    uint64_t n = rounded(static_cast<double>(magnitude) * kScales[decimals]);   // below 10^15
    bool fits;
    switch (decimals) {
        case 5: fits = put_fixed<5>(p, n, negative); break;
        case 4: fits = put_fixed<4>(p, n, negative); break;
        case 3: fits = put_fixed<3>(p, n, negative); break;
        case 2: fits = put_fixed<2>(p, n, negative); break;
        case 1: fits = put_fixed<1>(p, n, negative); break;
        default: fits = put_fixed<0>(p, n, negative); break;
    }
    if (!fits) {
        put_stars(p, 10);
        return false;
    }
    double value = static_cast<double>(n) / kScales[decimals];
    *back = negative ? -value : value;
    return true;
}

// An integer column at p; stars when it does not fit.
template <int Width>
bool put_integer(char* p, int64_t v) {
    bool negative = v < 0;
    uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    if (put_aligned<Width>(p, magnitude, negative)) return true;
    put_stars(p, Width);
    return false;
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

namespace {

// The columns of a record as bits of ResTextRepeat::stars, set while the column shows '*'.
enum StarColumn : uint16_t {
    STAR_CAUSE = 1 << 0,
    STAR_TRIGGER = 1 << 1,
    STAR_OUTPUT = 1 << 2,
    STAR_LEVEL = 1 << 3,
    STAR_PREVIOUS = 1 << 4,
    STAR_ELEMENT = 1 << 5,
    STAR_VARIANCE = 1 << 6,
    STAR_DEVIATION = 1 << 7,
    STAR_TIME = 1 << 8,
};
// Columns whose value is lost when they show '*' (the others are in the packed words).
constexpr uint16_t kLostWithStars = STAR_CAUSE | STAR_PREVIOUS | STAR_VARIANCE | STAR_DEVIATION | STAR_TIME;

uint16_t with_star(uint16_t stars, uint16_t column, bool fits) {
    return static_cast<uint16_t>(fits ? stars & ~column : stars | column);
}

// An integer column of the record being printed over the one printed before, whose value
// `was` it showed (when `was_shown`) and which v differs from. From a value that is not
// negative, one that differs from it only in its last digit, or one of five digits or more
// only in its last four, rewrites those; anything else is printed anew. False when it shows
// '*'.
template <int Width>
inline __attribute__((always_inline)) bool put_integer_changed(char* p, int64_t v, int64_t was, bool was_shown) {
    if (was_shown && was >= 0) {
        // The last digit shown, moved by the change: when that stays a digit, the tens are
        // the same and only it is written.
        uint64_t digit = static_cast<uint64_t>(static_cast<uint8_t>(p[Width - 1]) - '0') + static_cast<uint64_t>(v - was);
        if (digit < 10) {
            p[Width - 1] = static_cast<char>('0' + digit);
            return true;
        }
        if constexpr (Width >= 5) {
            // Every column's value is a 32-bit word, signed or not.
            uint32_t now = static_cast<uint32_t>(v);
            uint32_t before = static_cast<uint32_t>(was);
            if (v >= 10000 && was >= 10000 && now / 10000 == before / 10000) {
                store<4>(p + Width - 4, four_digits(now % 10000) + '0' * kEachByte);
                return true;
            }
        }
    }
    return put_integer<Width>(p, v);
}

// The columns of a record printed over the one printed before (when `same`: the record
// `was`, whose text is in t and whose columns shown as '*' are in *stars), or anew. A
// column whose value has not changed is left as it is.
template <bool same>
struct Printer {
    char* t;
    const QueueRecord& was;
    uint16_t stars;

    // An integer column; `star` is its bit in stars.
    template <int Width>
    void integer(Column c, uint16_t star, int64_t v, int64_t before) {
        if (same && v == before) return;
        bool shown = put_integer_changed<Width>(at(t, c), v, before, same && (stars & star) == 0);
        stars = with_star(stars, star, shown);
    }
    // A packed word, which ten columns always hold.
    void word(Column c, uint32_t v, uint32_t before) {
        if (same && v == before) return;
        char* p = at(t, c);
        if (same) {
            int64_t change = static_cast<int64_t>(v) - static_cast<int64_t>(before);
            uint64_t digit = static_cast<uint64_t>(static_cast<uint8_t>(p[9]) - '0') + static_cast<uint64_t>(change);
            if (digit < 10) {
                p[9] = static_cast<char>('0' + digit);
                return;
            }
            // Only a change of less than 10000 may leave the digits above the last four.
            if (static_cast<uint64_t>(change + 9999) < 19999 && v >= 10000 && before >= 10000 &&
                v / 10000 == before / 10000) {
                store<4>(p + 6, four_digits(v % 10000) + '0' * kEachByte);
                return;
            }
        }
        put_word(p, v);
    }
    // A real column; gives what it reads back as (0 when shown as '*'): `kept`, what the
    // column reads back as now, while the value stays.
    template <class Value>
    Value real(Column c, uint16_t star, Value v, Value before, Value kept) {
        using Bits = std::conditional_t<sizeof(Value) == 8, uint64_t, uint32_t>;
        if (same && std::bit_cast<Bits>(v) == std::bit_cast<Bits>(before)) return kept;
        double value = 0.0;
        bool shown = put_real(at(t, c), static_cast<float>(v), &value);
        stars = with_star(stars, star, shown);
        return shown ? static_cast<Value>(value) : Value{0};
    }
    // The deviation column, as a real column; copied from the deviations printed before when
    // it is one of them.
    float deviation(float v, float before, float kept_now, ResTextRepeat::Deviation* kept) {
        uint32_t bits = std::bit_cast<uint32_t>(v);
        if (same && bits == std::bit_cast<uint32_t>(before)) return kept_now;
        static_assert(ResTextRepeat::kDeviations == 4);
        ResTextRepeat::Deviation& d = kept[(bits * 0x9E3779B1u) >> 30];
        uint64_t key = (uint64_t{1} << 32) | bits;
        char* p = at(t, kDeviation);
        if (d.key == key) {
            std::memcpy(p, d.text, sizeof d.text);
            stars = with_star(stars, STAR_DEVIATION, true);
            return d.back;
        }
        double value = 0.0;
        bool shown = put_real(p, v, &value);
        stars = with_star(stars, STAR_DEVIATION, shown);
        if (!shown) return 0.0f;
        d.key = key;
        std::memcpy(d.text, p, sizeof d.text);
        d.back = static_cast<float>(value);
        return d.back;
    }
};

// The bytes of the narrow columns' fields (trigger pin to previous level), compared at once.
constexpr size_t kNarrowFirst = offsetof(QueueRecord, trigger_pin);
constexpr size_t kNarrowBytes = offsetof(QueueRecord, previous_level) + 1 - kNarrowFirst;
static_assert(kNarrowBytes == 6);

// The record printed over k's (`same`: k holds the record printed before).
template <bool same>
ResDecode encode_text_over(const QueueRecord& r, char out[RES_TEXT_COLUMNS], QueueRecord* back, ResTextRepeat& k) {
    const QueueRecord& was = k.record;
    char* t = out;
    if (same && k.text != out) std::memcpy(out, k.text, RES_TEXT_COLUMNS);
    Printer<same> p{out, was, static_cast<uint16_t>(same ? k.stars : 0)};
    p.template integer<kCause.width>(kCause, STAR_CAUSE, r.cause, was.cause);
    p.word(kSource, static_cast<uint32_t>(r.source_word), static_cast<uint32_t>(was.source_word));
    p.word(kLevelWord, static_cast<uint32_t>(r.level_word), static_cast<uint32_t>(was.level_word));
    p.word(kRecordWord, static_cast<uint32_t>(r.record_word), static_cast<uint32_t>(was.record_word));
    if (!same || std::memcmp(reinterpret_cast<const char*>(&r) + kNarrowFirst,
                             reinterpret_cast<const char*>(&was) + kNarrowFirst, kNarrowBytes) != 0) {
        p.template integer<kTrigger.width>(kTrigger, STAR_TRIGGER, r.trigger_pin, was.trigger_pin);
        p.template integer<kOutput.width>(kOutput, STAR_OUTPUT, r.output_pin, was.output_pin);
        p.template integer<kLevel.width>(kLevel, STAR_LEVEL, r.level, was.level);
        p.template integer<kPrevious.width>(kPrevious, STAR_PREVIOUS, r.previous_level, was.previous_level);
    }
    p.template integer<kElement.width>(kElement, STAR_ELEMENT, r.element, was.element);
    float variance = p.real(kVariance, STAR_VARIANCE, r.variance, was.variance, k.back.variance);
    float deviation = p.deviation(r.delay_deviation, was.delay_deviation, k.back.delay_deviation, k.deviations);
    double time = p.real(kTime, STAR_TIME, r.time, was.time, k.back.time);
    // The variance and the deviation read back go in side by side with one store, where they
    // are kept and in *back: a reader of both at once then waits for no two stores.
    static_assert(offsetof(QueueRecord, delay_deviation) == offsetof(QueueRecord, variance) + 4);
    uint64_t reals = std::bit_cast<uint32_t>(variance) | uint64_t{std::bit_cast<uint32_t>(deviation)} << 32;
    std::memcpy(&k.back.variance, &reals, sizeof reals);
    k.back.time = time;
    uint16_t stars = p.stars;
    t[RES_TEXT_COLUMNS - 1] = ' ';
    k.text = out;
    k.record = r;
    k.stars = stars;
    k.valid = true;

    // What reading it gives: the values, but for columns shown as '*'.
    QueueRecord scratch;
    QueueRecord& b = back ? *back : scratch;
    b = r;
    std::memcpy(&b.variance, &reals, sizeof reals);
    b.time = time;
    if (stars == 0) return RES_DECODED;
    uint32_t source = static_cast<uint32_t>(r.source_word);
    uint32_t level_word = static_cast<uint32_t>(r.level_word);
    if (stars & STAR_CAUSE) b.cause = 0;
    // A narrow column shown as '*' reads back from the packed words.
    if (stars & STAR_TRIGGER) b.trigger_pin = static_cast<int16_t>(-static_cast<int>((level_word >> 20) & 0xFFu));
    if (stars & STAR_OUTPUT) b.output_pin = static_cast<int16_t>((source >> 23) & 0x1FFu);
    if (stars & STAR_LEVEL) b.level = static_cast<uint8_t>(level_word >> 28);
    if (stars & STAR_PREVIOUS) b.previous_level = 0;
    if (stars & STAR_ELEMENT) b.element = static_cast<int32_t>(source & 0x7FFFFFu);
    return (stars & kLostWithStars) != 0 ? RES_OVERFLOWED : RES_DECODED;
}

}  // namespace

ResDecode res_encode_text_read_back(const QueueRecord& r, char out[RES_TEXT_COLUMNS], QueueRecord* back,
                                    ResTextRepeat* last) {
    if (last) {
        return last->valid ? encode_text_over<true>(r, out, back, *last) : encode_text_over<false>(r, out, back, *last);
    }
    ResTextRepeat fresh{};
    return encode_text_over<false>(r, out, back, fresh);
}

ResDecode res_encode_text_read_back(const QueueRecord& r, char out[RES_TEXT_COLUMNS], QueueRecord* back) {
    return res_encode_text_read_back(r, out, back, nullptr);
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

void res_encode_binary_portable(const QueueRecord& r, uint8_t out[RES_BINARY_BYTES]) {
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
