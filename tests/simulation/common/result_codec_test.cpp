#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "simulation/common/result_codec.h"
#include "simulation/common/result_file.h"
#include "testutil/testutil.h"

namespace {

// Record 12 caused a transition of element 5, output 1, to 1 through input -1, with its
// delay from row 0 column 1; transition number 7; it is record 13.
QueueRecord plain_record() {
    QueueRecord r{};
    r.cause = 12;
    r.source_word = (1 << 23) | 5;                          // 8388613
    r.level_word = (1 << 28) | (1 << 20) | 7;               // 269484039
    r.record_word = (1 << 19) | 13;                         // 524301
    r.trigger_pin = -1;
    r.output_pin = 1;
    r.level = 1;
    r.previous_level = 0;
    r.element = 5;
    r.variance = 2.25f;
    r.delay_deviation = 1.5f;
    r.time = 112.5;
    return r;
}

// Output 300 of element 12345 (the source word passes 2^31), triggered by input -200,
// caused by record 12345678: the narrow columns cannot hold them.
QueueRecord wide_record() {
    QueueRecord r{};
    r.cause = 12345678;
    r.source_word = static_cast<int32_t>((300u << 23) | 12345u);          // 2516594745
    r.level_word = static_cast<int32_t>((3u << 28) | (200u << 20) | 9u);  // 1015021577
    r.record_word = 7;
    r.trigger_pin = -200;
    r.output_pin = 300;
    r.level = 3;
    r.previous_level = 2;
    r.element = 12345;
    r.variance = 99999.5f;
    r.delay_deviation = 0.0f;
    r.time = 123456.789;
    return r;
}

std::string text_of(const QueueRecord& r) {
    char out[RES_TEXT_COLUMNS];
    res_encode_text(r, out);
    return std::string(out, RES_TEXT_COLUMNS);
}

TEST(ResultRecordText, RecordsAreTheHandWrittenColumns) {
    struct Case {
        QueueRecord record;
        std::string line;
    };
    QueueRecord negative = plain_record();
    negative.time = -10000.0;
    negative.variance = 0.0001f;
    QueueRecord late = plain_record();
    late.time = 98765432.0;    // single precision keeps it: 8 digits, one decimal
    late.delay_deviation = 1234567.0f;
    const Case cases[] = {
        //        1234567890123456789012345678901234567890123456789012345678901234567890123456789 0
        {plain_record(),
         "     12   8388613 269484039    524301 -1  110   5   2.25000   1.50000 112.50000 "},
        {wide_record(),
         "*******25165947451015021577         7***30032****99999.5000   0.00000123456.789 "},
        {negative,
         "     12   8388613 269484039    524301 -1  110   5   0.00010   1.50000********** "},
        {late,
         "     12   8388613 269484039    524301 -1  110   5   2.250001234567.0098765432.0 "},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(c.line.size(), 80u);
        EXPECT_EQ(text_of(c.record), c.line);
    }
}

TEST(ResultRecordText, MeanTimeIsRoundedToSinglePrecision) {
    QueueRecord r = plain_record();
    r.time = 1000.123456789;   // as a float 1000.1234741...
    EXPECT_EQ(text_of(r).substr(69, 10), "1000.12347");
}

void expect_same_fields(const QueueRecord& back, const QueueRecord& r) {
    EXPECT_EQ(back.cause, r.cause);
    EXPECT_EQ(back.source_word, r.source_word);
    EXPECT_EQ(back.level_word, r.level_word);
    EXPECT_EQ(back.record_word, r.record_word);
    EXPECT_EQ(back.trigger_pin, r.trigger_pin);
    EXPECT_EQ(back.output_pin, r.output_pin);
    EXPECT_EQ(back.level, r.level);
    EXPECT_EQ(back.previous_level, r.previous_level);
    EXPECT_EQ(back.element, r.element);
    EXPECT_EQ(back.variance, r.variance);
    EXPECT_EQ(back.delay_deviation, r.delay_deviation);
    EXPECT_EQ(std::memcmp(&back.time, &r.time, sizeof r.time), 0) << back.time << " " << r.time;
}

TEST(ResultRecordText, ReadsBackWhatItWrote) {
    QueueRecord r = plain_record();
    std::string line = text_of(r);
    QueueRecord back{};
    ASSERT_EQ(res_decode_text(line.data(), line.size(), &back), RES_DECODED);
    expect_same_fields(back, r);
}

// Columns shown as '*' are taken from the packed words; the cause cannot be, so the
// record says that something was lost and its cause reads 0.
TEST(ResultRecordText, StarredColumnsComeFromThePackedWords) {
    std::string line = text_of(wide_record());
    QueueRecord back{};
    ASSERT_EQ(res_decode_text(line.data(), line.size(), &back), RES_OVERFLOWED);
    EXPECT_EQ(back.cause, 0);
    EXPECT_EQ(back.source_word, wide_record().source_word);
    EXPECT_EQ(back.trigger_pin, -200);
    EXPECT_EQ(back.output_pin, 300);
    EXPECT_EQ(back.element, 12345);
    EXPECT_EQ(back.level, 3);
    EXPECT_EQ(back.previous_level, 2);
    EXPECT_FLOAT_EQ(back.variance, 99999.5f);
    EXPECT_DOUBLE_EQ(back.time, 123456.789);
}

// Records of every kind of value, drawn from a fixed seed: reals of every magnitude (with
// ties of the fifth decimal such as 1/64, negative values, zeros of both signs, values
// that no column holds, and not-numbers), integers on both sides of each column's width.
std::vector<QueueRecord> assorted_records() {
    std::mt19937 rng(20240611);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    auto real = [&]() -> float {
        switch (pick(10)) {
        case 0: return static_cast<float>(pick(1 << 20)) / 64.0f;              // dyadic: ties
        case 1: return -static_cast<float>(pick(1 << 12)) / 1024.0f;
        case 2: return static_cast<float>(std::ldexp(static_cast<double>(rng()), -pick(70)));
        case 3: return static_cast<float>(std::ldexp(static_cast<double>(rng() & 0xFFFFFF), pick(20)));
        case 4: {
            const float special[] = {0.0f, -0.0f, 1e-45f, -1e-45f, 9999.99999f, 10000.0f, 99999999.5f,
                                     1e10f, 9999999488.0f, -999.99999f, -1000.0f, 0.000005f, -0.000005f,
                                     std::numeric_limits<float>::infinity(), std::nanf("")};
            return special[pick(static_cast<int>(std::size(special)))];
        }
        default: return static_cast<float>(std::pow(10.0, pick(22) - 10) * (rng() % 100000) / 1e4) * (pick(4) ? 1.0f : -1.0f);
        }
    };
    auto integer = [&](int64_t span) { return static_cast<int64_t>(rng() % static_cast<uint64_t>(2 * span)) - span; };
    std::vector<QueueRecord> records;
    for (int k = 0; k < 200000; ++k) {
        QueueRecord r{};
        r.cause = static_cast<int32_t>(pick(3) ? integer(20000000) : integer(2000000000));
        r.source_word = static_cast<int32_t>(rng());
        r.level_word = static_cast<int32_t>(rng());
        r.record_word = static_cast<int32_t>(rng());
        r.trigger_pin = static_cast<int16_t>(integer(1500));
        r.output_pin = static_cast<int16_t>(integer(1500));
        r.level = static_cast<uint8_t>(pick(13));
        r.previous_level = static_cast<uint8_t>(pick(13));
        r.element = static_cast<int32_t>(pick(3) ? integer(12000) : integer(2000000000));
        r.variance = real();
        r.delay_deviation = real();
        r.time = static_cast<double>(real()) + (pick(2) ? 0.0 : 0.3);
        records.push_back(r);
    }
    return records;
}

// A column as printf prints it, right-aligned, or '*' all over when it does not fit.
std::string column(const char* text, int width) {
    int n = static_cast<int>(std::strlen(text));
    return n > width ? std::string(width, '*') : std::string(width - n, ' ') + text;
}
std::string real_column(double v) {
    if (!std::isfinite(v)) return std::string(10, '*');
    double whole = std::trunc(v);
    int decimals = whole < 1e4 ? 5 : whole < 1e5 ? 4 : whole < 1e6 ? 3 : whole < 1e7 ? 2 : whole < 1e8 ? 1 : 0;
    char text[400];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return column(text, 10);
}

// The record as printf's formats print its columns ("%lld" of the values, the packed words
// unsigned, "%.*f" of the reals with the decimals of their integer part).
std::string printf_record(const QueueRecord& r) {
    char text[64];
    std::string expected;
    auto add = [&](long long v, int width) {
        std::snprintf(text, sizeof text, "%lld", v);
        expected += column(text, width);
    };
    add(r.cause, 7);
    add(static_cast<uint32_t>(r.source_word), 10);
    add(static_cast<uint32_t>(r.level_word), 10);
    add(static_cast<uint32_t>(r.record_word), 10);
    add(r.trigger_pin, 3);
    add(r.output_pin, 3);
    add(r.level, 1);
    add(r.previous_level, 1);
    add(r.element, 4);
    expected += real_column(r.variance) + real_column(r.delay_deviation) + real_column(static_cast<float>(r.time));
    return expected + ' ';   // column 80
}

template <class T>
auto bits_of(T v) {
    return std::bit_cast<std::conditional_t<sizeof v == 8, uint64_t, uint32_t>>(v);
}
auto fields_of(const QueueRecord& q) {
    return std::make_tuple(q.cause, q.source_word, q.level_word, q.record_word, q.trigger_pin, q.output_pin, q.level,
                           q.previous_level, q.element, bits_of(q.variance), bits_of(q.delay_deviation),
                           bits_of(q.time));
}

// The text is printf's, and what the encoder said reading it back gives (`how`, `said`) is
// what the decoder reads from it, field for field and bit for bit.
void expect_printf_text_and_read_back(const QueueRecord& r, const char* out, ResDecode how, const QueueRecord& said) {
    std::string expected = printf_record(r);
    ASSERT_EQ(std::string(out, RES_TEXT_COLUMNS), expected);
    QueueRecord read{};
    ASSERT_EQ(res_decode_text(out, RES_TEXT_COLUMNS, &read), how) << expected;
    ASSERT_EQ(fields_of(read), fields_of(said)) << expected;
}

TEST(ResultRecordText, ColumnsAreThoseOfPrintfAndTheReadBackIsTheDecodersOwn) {
    int overflowed = 0;
    for (const QueueRecord& r : assorted_records()) {
        char out[RES_TEXT_COLUMNS];
        QueueRecord said{};
        ResDecode how = res_encode_text_read_back(r, out, &said);
        ASSERT_NO_FATAL_FAILURE(expect_printf_text_and_read_back(r, out, how, said));
        if (how == RES_OVERFLOWED) ++overflowed;
    }
    EXPECT_GT(overflowed, 1000);   // the lost columns were met, and not only they
}

// Reals at the edges of the columns, each in the three real columns, both signs where the
// value has one: ties of the last decimal at every count of decimals a float can tie at
// (five to two; a float from 10^7 up has no halves of a tenth), the largest float of each
// count of decimals, zeros of both signs, subnormals, values rounding to 0 or to the next
// power of ten, and values shown as '*'.
TEST(ResultRecordText, RealEdgesAreThoseOfPrintf) {
    const float fits[] = {
        // ties: 1562.5, 100000312.5, 100000937.5, 100000062.5, 100000187.5, 100000012.5, 100000037.5
        0.015625f, 0.046875f, 9999.015625f, 10000.03125f, 10000.09375f, 100000.0625f, 100000.1875f,
        1000000.125f, 1000000.375f, 999.015625f,
        // the largest float of five, four, three, two, one and no decimals
        9999.9990234375f, 99999.9921875f, 999999.9375f, 9999999.0f, 99999992.0f, 9999998976.0f,
        // the first of each
        10000.0f, 100000.0f, 1000000.0f, 10000000.0f, 100000000.0f,
        // zeros, subnormals, the smallest normal, values on both sides of half the last decimal
        0.0f, 1e-45f, 1.1754942e-38f, 1.17549435e-38f, 0.000005f, 0.0000049f, 0.0000051f, 0.00001f,
        // the largest negative five decimals hold, and a negative rounding up to the next digit
        999.99994f, 99.999995f, 1.0f, 123.456f,
    };
    const float stars[] = {1e10f, 3.4028235e38f, std::numeric_limits<float>::infinity(), std::nanf(""), -1000.0f,
                           -999999.9375f, -1e9f};
    std::vector<float> values;
    for (float v : fits) {
        values.push_back(v);
        values.push_back(-v);
    }
    for (float v : stars) values.push_back(v);
    int shown_as_stars = 0;
    for (float v : values) {
        for (int field = 0; field < 3; ++field) {
            QueueRecord r = plain_record();
            if (field == 0) r.variance = v;
            if (field == 1) r.delay_deviation = v;
            if (field == 2) r.time = v;
            char out[RES_TEXT_COLUMNS];
            QueueRecord said{};
            ResDecode how = res_encode_text_read_back(r, out, &said);
            ASSERT_NO_FATAL_FAILURE(expect_printf_text_and_read_back(r, out, how, said)) << v;
            if (how == RES_OVERFLOWED) ++shown_as_stars;
        }
    }
    // A negative has five decimals whatever its size: down to -999.99994 it fits, the 18
    // negatives of the table from -9999.015625 on do not, nor do the 7 values of stars.
    EXPECT_EQ(shown_as_stars, 3 * (18 + 7));
    char out[RES_TEXT_COLUMNS];
    QueueRecord r = plain_record();
    r.variance = -0.0f;
    r.delay_deviation = 99.999995f;   // the float 99.9999924 (five decimals: 99.99999)
    r.time = 0.015625;
    res_encode_text(r, out);
    EXPECT_EQ(std::string(out + 49, 30), "  -0.00000  99.99999   0.01562");
}

// Records that each follow the one before with some fields kept, some moved by a little (in
// the last digits, across a power of ten, across a column's width, to the other sign) and
// some drawn anew.
std::vector<QueueRecord> following_records() {
    std::mt19937 rng(19911008);
    std::vector<QueueRecord> drawn = assorted_records();
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    auto near = [&](int64_t v, int64_t lo, int64_t hi) {
        const int64_t steps[] = {1, -1, 7, -7, 100, 9999, -9999, 10000, 10001, -10001, 123456};
        int64_t w = v + steps[pick(static_cast<int>(std::size(steps)))];
        if (pick(8) == 0) w = -v;
        return std::clamp(w, lo, hi);
    };
    std::vector<QueueRecord> records;
    QueueRecord r = drawn[0];
    for (int k = 0; k < 100000; ++k) {
        const QueueRecord& fresh = drawn[static_cast<size_t>(k) % drawn.size()];
        auto move = [&](auto& field, auto fresh_value, int64_t lo, int64_t hi) {
            switch (pick(4)) {
            case 0: break;
            case 1: field = static_cast<std::remove_reference_t<decltype(field)>>(near(field, lo, hi)); break;
            default: field = fresh_value; break;
            }
        };
        move(r.cause, fresh.cause, INT32_MIN, INT32_MAX);
        move(r.source_word, fresh.source_word, INT32_MIN, INT32_MAX);
        move(r.level_word, fresh.level_word, INT32_MIN, INT32_MAX);
        move(r.record_word, fresh.record_word, INT32_MIN, INT32_MAX);
        move(r.trigger_pin, fresh.trigger_pin, -1500, 1500);
        move(r.output_pin, fresh.output_pin, -1500, 1500);
        move(r.level, fresh.level, 0, 12);
        move(r.previous_level, fresh.previous_level, 0, 12);
        move(r.element, fresh.element, INT32_MIN, INT32_MAX);
        if (pick(2)) r.variance = fresh.variance;
        if (pick(2)) r.delay_deviation = fresh.delay_deviation;
        if (pick(2)) r.time = pick(2) ? fresh.time : std::nextafter(r.time, 1e300);
        records.push_back(r);
    }
    // A run of records through a cause and an element that pass the widths of their columns
    // and come back, one step at a time.
    QueueRecord step = plain_record();
    for (int64_t v : {0, 7, 99, 100, 157, 1500, 2500, 9998, 9999, 10000, 10001, 19999, 20000, 9999999, 10000000,
                      10000001, 9999999, -99999, -100000, -1000000, -999999, -10000, 10000, 5, 0}) {
        step.cause = static_cast<int32_t>(v);
        step.element = static_cast<int32_t>(v);
        step.source_word = static_cast<int32_t>(v);
        step.record_word = static_cast<int32_t>(v);
        records.push_back(step);
    }
    return records;
}

// A writer printing each record over the one it printed before gives what printing every
// record on its own gives, text and read-back alike, whether it prints where the record
// before is or elsewhere (here in turn in one place for two records, then in another).
TEST(ResultRecordText, RecordsPrintedOverTheLastAreThoseOfPrintf) {
    ResTextRepeat last{};
    int kept = 0;
    char places[2][RES_TEXT_COLUMNS];
    int k = 0;
    for (const QueueRecord& r : following_records()) {
        char* out = places[(k++ / 2) % 2];
        QueueRecord said{};
        bool repeats = last.valid && r.cause == last.record.cause && r.element == last.record.element;
        ResDecode how = res_encode_text_read_back(r, out, &said, &last);
        ASSERT_NO_FATAL_FAILURE(expect_printf_text_and_read_back(r, out, how, said));
        char alone[RES_TEXT_COLUMNS];
        QueueRecord alone_said{};
        ASSERT_EQ(res_encode_text_read_back(r, alone, &alone_said), how);
        ASSERT_EQ(fields_of(alone_said), fields_of(said));
        if (repeats) ++kept;
    }
    EXPECT_GT(kept, 1000);   // columns were kept from the record before, and not only
}

// Delay deviations come back to the few values of a run's delay tables: a record whose
// deviation was printed some records before, between others (some sharing its place among
// the deviations kept), and one shown as '*', reads as printf prints it; so does the first
// record of a writer, whose deviation 0 has been printed by none.
TEST(ResultRecordText, DeviationsPrintedBeforeAreThoseOfPrintf) {
    const float deviations[] = {0.0f,  -0.0f,      1.25f,  1.5f,    0.000005f, 99999.5f, 1e10f, std::nanf(""),
                                -1.0f, 123456.79f, 0.001f, 2.125f, 1e-45f,    -999.99994f};
    std::mt19937 rng(19860818);
    ResTextRepeat last{};
    QueueRecord r = plain_record();
    r.delay_deviation = 0.0f;
    char places[2][RES_TEXT_COLUMNS];
    for (int k = 0; k < 4000; ++k) {
        if (k > 0) r.delay_deviation = deviations[rng() % std::size(deviations)];
        r.cause += 1;
        r.record_word += 1;
        if (k % 3 == 0) r.variance = static_cast<float>(k) / 8.0f;
        char* out = places[k % 2];
        QueueRecord said{};
        ResDecode how = res_encode_text_read_back(r, out, &said, &last);
        ASSERT_NO_FATAL_FAILURE(expect_printf_text_and_read_back(r, out, how, said)) << k;
    }
}

TEST(ResultRecordText, OtherRecordsAreNoTransitions) {
    char trailer[RES_TEXT_COLUMNS];
    res_encode_trailer(3, 0, trailer);
    QueueRecord r{};
    EXPECT_FALSE(res_text_is_transition(trailer, RES_TEXT_COLUMNS));
    EXPECT_EQ(res_decode_text(trailer, RES_TEXT_COLUMNS, &r), RES_NOT_RECORD);
    std::string damaged = text_of(plain_record());
    damaged[60] = 'x';   // in the deviation column
    EXPECT_EQ(res_decode_text(damaged.data(), damaged.size(), &r), RES_NOT_RECORD);
    EXPECT_EQ(res_decode_text("     12", 7, &r), RES_NOT_RECORD);
}

TEST(ResultRecordBinary, RecordIsTheHandWorkedBytes) {
    const uint8_t expected[RES_BINARY_BYTES] = {
        0x0C, 0x00, 0x00, 0x00,                          // cause 12
        0x05, 0x00, 0x80, 0x00,                          // source word 0x00800005
        0x07, 0x00, 0x10, 0x10,                          // level word 0x10100007
        0x0D, 0x00, 0x08, 0x00,                          // record word 0x0008000D
        0xFF, 0xFF,                                      // triggering pin -1
        0x01, 0x00,                                      // output pin 1
        0x01, 0x00,                                      // level 1, previous 0
        0x05, 0x00, 0x00, 0x00,                          // element 5
        0x00, 0x00, 0x10, 0x40,                          // variance 2.25f
        0x00, 0x00, 0xC0, 0x3F,                          // deviation 1.5f
        0x00, 0x00, 0x00, 0x00, 0x00, 0x20, 0x5C, 0x40,  // time 112.5
    };
    // The encoder that copies the fields' bytes where the machine's byte order allows, and
    // the one that writes them byte by byte.
    for (auto* encode : {&res_encode_binary, &res_encode_binary_portable}) {
        uint8_t out[RES_BINARY_BYTES];
        std::memset(out, 0xA5, sizeof out);
        encode(plain_record(), out);
        EXPECT_EQ(std::memcmp(out, expected, RES_BINARY_BYTES), 0);
    }
}

TEST(ResultRecordBinary, BothEncodersWriteTheSameBytes) {
    QueueRecord negative = wide_record();
    negative.cause = -7;
    negative.trigger_pin = -300;
    negative.variance = -0.0f;
    negative.time = -1e300;
    for (const QueueRecord& r : {plain_record(), wide_record(), negative}) {
        uint8_t copied[RES_BINARY_BYTES];
        uint8_t portable[RES_BINARY_BYTES];
        std::memset(copied, 0x5A, sizeof copied);
        std::memset(portable, 0xA5, sizeof portable);
        res_encode_binary(r, copied);
        res_encode_binary_portable(r, portable);
        EXPECT_EQ(std::memcmp(copied, portable, RES_BINARY_BYTES), 0);
    }
}

// A record set from its values in the words the writer reads holds each value in its own
// field, and encodes to the bytes of the byte-by-byte encoder.
TEST(ResultRecordBinary, RecordSetInWordsHoldsEveryValue) {
    for (const QueueRecord& r : assorted_records()) {
        QueueRecord q;
        std::memset(&q, 0x5A, sizeof q);
        res_set_record(q, r.cause, static_cast<uint32_t>(r.source_word), static_cast<uint32_t>(r.level_word),
                       static_cast<uint32_t>(r.record_word), r.trigger_pin, r.output_pin, r.level, r.previous_level,
                       r.element, r.variance, r.delay_deviation, r.time);
        ASSERT_EQ(fields_of(q), fields_of(r));
        uint8_t copied[RES_BINARY_BYTES];
        uint8_t portable[RES_BINARY_BYTES];
        res_encode_binary(q, copied);
        res_encode_binary_portable(r, portable);
        ASSERT_EQ(std::memcmp(copied, portable, RES_BINARY_BYTES), 0);
    }
}

// A record of the binary record's fields laid out as the given types and alignment have it.
template <class Variance, class Deviation, class Time, size_t OutputAlignment>
struct LaidOutRecord {
    int32_t cause;
    int32_t source_word;
    int32_t level_word;
    int32_t record_word;
    int16_t trigger_pin;
    alignas(OutputAlignment) int16_t output_pin;
    uint8_t level;
    uint8_t previous_level;
    int32_t element;
    Variance variance;
    Deviation delay_deviation;
    Time time;
};

TEST(ResultRecordBinary, OnlyARecordLaidOutAsTheFileIsCopiedInRuns) {
    using res_binary_layout::copies_fields;
    constexpr bool little = std::endian::native == std::endian::little;
    EXPECT_EQ((copies_fields<LaidOutRecord<float, float, double, 2>>()), little);
    // A field wider than the file's, one of another form, padding inside the first run.
    EXPECT_FALSE((copies_fields<LaidOutRecord<float, double, double, 2>>()));
    EXPECT_FALSE((copies_fields<LaidOutRecord<float, float, float, 2>>()));
    EXPECT_FALSE((copies_fields<LaidOutRecord<int32_t, float, double, 2>>()));
    EXPECT_FALSE((copies_fields<LaidOutRecord<float, float, double, 4>>()));
#if defined(__x86_64__) || defined(__aarch64__)
    // The simulator's own record is copied on the machines the suite is built for.
    EXPECT_TRUE(copies_fields<QueueRecord>());
#endif
}

// A record set from its values holds each of them in its own field whatever its layout: in
// words where it is laid out as the file is, field by field where it is not (a wider real,
// a narrower time, padding inside the first run).
template <class R>
void expect_record_set_field_by_field(const std::vector<QueueRecord>& records) {
    for (const QueueRecord& r : records) {
        R q;
        std::memset(&q, 0x5A, sizeof q);
        res_set_record(q, r.cause, static_cast<uint32_t>(r.source_word), static_cast<uint32_t>(r.level_word),
                       static_cast<uint32_t>(r.record_word), r.trigger_pin, r.output_pin, r.level, r.previous_level,
                       r.element, r.variance, r.delay_deviation, r.time);
        auto as = [](auto v, auto like) { return bits_of(static_cast<decltype(like)>(v)); };
        ASSERT_EQ(std::make_tuple(q.cause, q.source_word, q.level_word, q.record_word, q.trigger_pin, q.output_pin,
                                  q.level, q.previous_level, q.element, bits_of(q.variance),
                                  bits_of(q.delay_deviation), bits_of(q.time)),
                  std::make_tuple(r.cause, r.source_word, r.level_word, r.record_word, r.trigger_pin, r.output_pin,
                                  r.level, r.previous_level, r.element, as(r.variance, q.variance),
                                  as(r.delay_deviation, q.delay_deviation), as(r.time, q.time)));
    }
}

TEST(ResultRecordBinary, RecordOfAnyLayoutIsSetFieldByField) {
    std::vector<QueueRecord> records = assorted_records();
    records.resize(20000);
    ASSERT_NO_FATAL_FAILURE((expect_record_set_field_by_field<LaidOutRecord<float, float, double, 2>>(records)));
    ASSERT_NO_FATAL_FAILURE((expect_record_set_field_by_field<LaidOutRecord<float, double, double, 2>>(records)));
    ASSERT_NO_FATAL_FAILURE((expect_record_set_field_by_field<LaidOutRecord<float, float, float, 2>>(records)));
    ASSERT_NO_FATAL_FAILURE((expect_record_set_field_by_field<LaidOutRecord<float, float, double, 4>>(records)));
}

TEST(ResultRecordBinary, ReadsBackEveryFieldExactly) {
    for (QueueRecord r : {plain_record(), wide_record()}) {
        r.time = 0.1;   // no rounding in the binary form
        uint8_t bytes[RES_BINARY_BYTES];
        res_encode_binary(r, bytes);
        QueueRecord back{};
        res_decode_binary(bytes, &back);
        expect_same_fields(back, r);
    }
}

ResultHeader sample_header() {
    ResultHeader h;
    h.status = RES_STATUS_SETTLED;
    h.date_time = "1991-10-08,13:53:39";
    h.stamped_network = true;
    h.design = "demo";
    h.network_stamp = "1991-10-07,10:00:00";
    h.stimuli_stamp = "1991-10-06,09:30:15";
    h.current_time = 10512.25;
    h.start_time = 10500.0;
    h.records = 42;
    h.confidence_percent = 97.72499799728394;
    h.transitions = 30;
    h.to_x = 2;
    h.connections = 45;
    h.errors = 1;
    h.connection_delay = 1;
    return h;
}

TEST(ResultHeaderText, RecordsAreTheHandWrittenLines) {
    std::string records[RES_TEXT_HEADER_RECORDS];
    res_encode_text_header(sample_header(), records);
    const char* expected[RES_TEXT_HEADER_RECORDS] = {
        // 2345678901234567890123456789012345678901234567890123456789012345678901234567890
        "Simulation done:     1991-10-08,13:53:39              by TALVEK-B C1.0         1",
        "Based on: demo.xr  1991-10-07,10:00:00                                          ",
        "          demo.sti 1991-10-06,09:30:15                                          ",
        "       10512.250       10500.000              42          97.725              30",
        "               2              45               1               1               6",
    };
    for (int k = 0; k < RES_TEXT_HEADER_RECORDS; ++k) EXPECT_EQ(records[k], expected[k]) << "record " << k + 1;

    ResultHeader h = sample_header();
    h.status = RES_STATUS_COMPLETE;
    h.stamped_network = false;
    h.network_stamp = "NETWORK OF 1986";
    res_encode_text_header(h, records);
    EXPECT_EQ(records[0], "Simulation done:     1991-10-08,13:53:39              by TALVEB II.4.0          ");
    EXPECT_EQ(records[1].substr(0, 34), "Based on: demo.xr  NETWORK OF 1986");
}

// The longest design name the programs accept fills records 2 and 3 exactly, the stamps
// in their last 19 columns, where the result analysis reads them.
TEST(ResultHeaderText, LongestDesignNameKeepsTheStamps) {
    ResultHeader h = sample_header();
    h.design = std::string(46, 'd');
    std::string records[RES_TEXT_HEADER_RECORDS];
    res_encode_text_header(h, records);
    EXPECT_EQ(records[1].size(), 80u);
    EXPECT_EQ(records[1].substr(61), "1991-10-07,10:00:00");
    EXPECT_EQ(records[2].substr(61), "1991-10-06,09:30:15");
    ResultHeader back;
    ASSERT_TRUE(res_decode_text_header(records, &back));
    EXPECT_EQ(back.design, h.design);
    EXPECT_EQ(back.network_stamp, h.network_stamp);
    EXPECT_EQ(back.stimuli_stamp, h.stimuli_stamp);
}

TEST(ResultHeaderText, ReadsBackItsNumbers) {
    std::string records[RES_TEXT_HEADER_RECORDS];
    res_encode_text_header(sample_header(), records);
    ResultHeader h;
    ASSERT_TRUE(res_decode_text_header(records, &h));
    EXPECT_EQ(h.status, RES_STATUS_SETTLED);
    EXPECT_EQ(h.date_time, "1991-10-08,13:53:39");
    EXPECT_TRUE(h.stamped_network);
    EXPECT_EQ(h.design, "demo");
    EXPECT_DOUBLE_EQ(h.current_time, 10512.25);
    EXPECT_DOUBLE_EQ(h.start_time, 10500.0);
    EXPECT_EQ(h.records, 42);
    EXPECT_DOUBLE_EQ(h.confidence_percent, 97.725);
    EXPECT_EQ(h.transitions, 30);
    EXPECT_EQ(h.to_x, 2);
    EXPECT_EQ(h.connections, 45);
    EXPECT_EQ(h.errors, 1);
    EXPECT_EQ(h.connection_delay, 1);
    EXPECT_EQ(h.first_transition, RES_TEXT_FIRST_TRANSITION);

    records[0][79] = ' ';
    ASSERT_TRUE(res_decode_text_header(records, &h));
    EXPECT_EQ(h.status, RES_STATUS_COMPLETE);
    records[4] = "               2              45               1";
    EXPECT_FALSE(res_decode_text_header(records, &h));
    // Counts that are no whole numbers of 32 bits, and numbers that are not finite.
    for (const char* bad : {"    2.5              45               1               1",
                            "    2              45               1               1       1e300",
                            "    2              45               1               1         nan"}) {
        records[4] = bad;
        EXPECT_FALSE(res_decode_text_header(records, &h)) << bad;
    }
    records[4] = "               2              45               1               1";
    ASSERT_TRUE(res_decode_text_header(records, &h));
    EXPECT_EQ(h.first_transition, RES_TEXT_FIRST_TRANSITION);   // a header of nine numbers
    records[0] = "Stimulation";
    EXPECT_FALSE(res_decode_text_header(records, &h));
}

// A damaged header whose counts no 32-bit count holds, or that are not finite, is refused.
TEST(ResultHeaderText, CountsOutOfRangeAreRefused) {
    const char* bad[][2] = {
        {"        1000.000           0.000           1e300          98.000              30", nullptr},
        {"        1000.000           0.000              42          98.000     -9999999999", nullptr},
        {nullptr, "             nan               2               3               1              6"},
        {nullptr, "               1              4e12               3               1              6"},
        {nullptr, "               1               2            -inf               1              6"},
        {nullptr, "               1               2               3               1            6.5"},
    };
    for (auto& row : bad) {
        std::string records[RES_TEXT_HEADER_RECORDS];
        res_encode_text_header(sample_header(), records);
        ResultHeader h;
        ASSERT_TRUE(res_decode_text_header(records, &h));
        if (row[0]) records[3] = row[0];
        if (row[1]) records[4] = row[1];
        EXPECT_FALSE(res_decode_text_header(records, &h)) << records[3] << " / " << records[4];
    }
}

TEST(ResultHeaderBinary, HeaderIsTheHandWorkedBytes) {
    ResultHeader h = sample_header();
    h.errors = 40000;   // held at the 16-bit field's limit
    h.confidence_percent = 97.5;
    h.start_time = 10500.0;
    uint8_t out[RES_BINARY_BYTES];
    res_encode_binary_header(h, out);
    const uint8_t expected[RES_BINARY_BYTES] = {
        42, 0, 0, 0,                                     // records
        30, 0, 0, 0,                                     // transitions
        2, 0, 0, 0,                                      // to X
        45, 0, 0, 0,                                     // connections
        1, 0,                                            // status 1
        0xFF, 0x7F,                                      // errors 32767
        1, 0,                                            // connection delay flag, 0
        0, 0, 0, 0,                                      // 0
        0x00, 0x00, 0xC3, 0x42,                          // 97.5f
        0x00, 0x10, 0x24, 0x46,                          // 10500.0f
        0x00, 0x00, 0x00, 0x00, 0x20, 0x88, 0xC4, 0x40,  // 10512.25
    };
    EXPECT_EQ(std::memcmp(out, expected, RES_BINARY_BYTES), 0);

    ResultHeader back;
    res_decode_binary_header(out, &back);
    EXPECT_EQ(back.status, RES_STATUS_SETTLED);
    EXPECT_EQ(back.records, 42);
    EXPECT_EQ(back.errors, 32767);
    EXPECT_EQ(back.connections, 45);
    EXPECT_DOUBLE_EQ(back.current_time, 10512.25);
    EXPECT_EQ(back.first_transition, RES_BINARY_FIRST_TRANSITION);

    h.status = RES_STATUS_INITIAL;
    res_encode_binary_header(h, out);
    res_decode_binary_header(out, &back);
    EXPECT_EQ(back.connections, 0);
}

TEST(ResultTrailer, OneFieldPerConnectionFortyToARecord) {
    EXPECT_EQ(res_trailer_records(0), 0);
    EXPECT_EQ(res_trailer_records(40), 1);
    EXPECT_EQ(res_trailer_records(45), 2);
    char out[RES_TEXT_COLUMNS];
    res_encode_trailer(45, 0, out);
    std::string full;
    for (int k = 0; k < 40; ++k) full += " 0";
    EXPECT_EQ(std::string(out, RES_TEXT_COLUMNS), full);
    res_encode_trailer(45, 1, out);
    EXPECT_EQ(std::string(out, RES_TEXT_COLUMNS), " 0 0 0 0 0" + std::string(70, ' '));
}

std::string text_file(const std::vector<std::string>& records, const char* end) {
    std::string bytes;
    for (const std::string& r : records) bytes += r + end;
    return bytes;
}

std::vector<std::string> text_result() {
    std::string header[RES_TEXT_HEADER_RECORDS];
    ResultHeader h = sample_header();
    h.records = 7;
    res_encode_text_header(h, header);
    std::vector<std::string> records(header, header + RES_TEXT_HEADER_RECORDS);
    QueueRecord first = plain_record();
    first.cause = 0;
    first.time = 10.0;
    QueueRecord second = plain_record();
    second.cause = 6;
    second.delay_deviation = 0.5f;
    records.push_back(text_of(first));
    records.push_back(text_of(second));
    char trailer[RES_TEXT_COLUMNS];
    res_encode_trailer(45, 0, trailer);
    records.emplace_back(trailer, RES_TEXT_COLUMNS);
    return records;
}

TEST(ResultFileReading, TextFilesOfEveryLineEndReadByNumber) {
    testutil::TempDir dir(true);
    for (const char* end : {"\r\n", "\n", "\r"}) {
        testutil::write_file("demo.sir", text_file(text_result(), end));
        ResultFile f;
        ASSERT_EQ(res_file_open(f, "demo.sir"), RES_OPENED);
        EXPECT_EQ(f.form, RES_FORM_TEXT);
        EXPECT_EQ(f.records, 8);
        ResultHeader h;
        ASSERT_TRUE(res_file_header(f, &h));
        EXPECT_EQ(h.records, 7);
        QueueRecord r{};
        EXPECT_EQ(res_file_read(f, 7, &r), RES_DECODED);
        EXPECT_EQ(r.cause, 6);
        EXPECT_DOUBLE_EQ(r.time, 112.5);
        EXPECT_EQ(res_file_read(f, 5, &r), RES_NOT_RECORD);   // a header record
        EXPECT_EQ(res_file_read(f, 8, &r), RES_NOT_RECORD);   // the trailer
        EXPECT_EQ(res_file_read(f, 9, &r), RES_NOT_RECORD);   // past the end
        // The cause walk of record 7: itself (deviation 0.5), then record 6 (1.5).
        RingNode* chain = res_cause_chain(res_file_reader(f), 7);
        ASSERT_NE(chain, nullptr);
        std::vector<int32_t> keys;
        for (RingNode* n = ring_first(chain); n; n = ring_first(n)) keys.push_back(static_cast<CauseEntry*>(n)->key);
        EXPECT_EQ(keys, (std::vector<int32_t>{6, 5}));
        res_free_cause_chain(chain);
        res_file_close(f);
    }
}

TEST(ResultFileReading, BinaryFilesAndRefusals) {
    testutil::TempDir dir(true);
    uint8_t header[RES_BINARY_BYTES];
    uint8_t record[RES_BINARY_BYTES];
    ResultHeader h = sample_header();
    h.records = 2;
    res_encode_binary_header(h, header);
    res_encode_binary(plain_record(), record);
    testutil::write_file("demo.sir", std::string(reinterpret_cast<char*>(header), RES_BINARY_BYTES) +
                                         std::string(reinterpret_cast<char*>(record), RES_BINARY_BYTES));
    ResultFile f;
    ASSERT_EQ(res_file_open(f, "demo.sir"), RES_OPENED);
    EXPECT_EQ(f.form, RES_FORM_BINARY);
    EXPECT_EQ(f.records, 2);
    ResultHeader back;
    ASSERT_TRUE(res_file_header(f, &back));
    EXPECT_EQ(back.records, 2);
    QueueRecord r{};
    EXPECT_EQ(res_file_read(f, 2, &r), RES_DECODED);
    EXPECT_EQ(r.element, 5);
    EXPECT_EQ(res_file_read(f, 1, &r), RES_NOT_RECORD);
    res_file_close(f);

    EXPECT_EQ(res_file_open(f, "none.sir"), RES_MISSING);
    testutil::write_file("empty.sir", "");
    EXPECT_EQ(res_file_open(f, "empty.sir"), RES_EMPTY);
    testutil::write_file("short.sir", "Simulation done: 1991");
    EXPECT_EQ(res_file_open(f, "short.sir"), RES_TRUNCATED);
    // A first record of 79 columns whose line end falls into column 80, with more records
    // behind it, is no whole record either.
    std::string line79 = "Simulation" + std::string(69, ' ');
    testutil::write_file("short79.sir", line79 + "\r\n" + line79 + " \r\n");
    EXPECT_EQ(res_file_open(f, "short79.sir"), RES_TRUNCATED);
    testutil::write_file("short79lf.sir", line79 + "\n" + line79 + "  \n");
    EXPECT_EQ(res_file_open(f, "short79lf.sir"), RES_TRUNCATED);
}

}  // namespace
