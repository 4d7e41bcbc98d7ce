// The result file of a simulation run (<design>.sir): its transition records, its header
// and its trailer in the two forms the simulator writes, text and binary. The simulator
// writes through these encoders; the result analysis and the simulator's own read-back of
// older causes read through the decoders. The layout is written down in
// docs/simulator-parameter-layout.md (section 12).
//
// Text form: records of 80 columns, each followed by CR LF and never trimmed, so that
// record n starts at byte (n - 1) x 82. Binary form: records of 42 bytes, little-endian,
// record n at (n - 1) x 42. Record numbers count the header records.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>

#include "simulation/common/queue_record.h"

constexpr int RES_TEXT_COLUMNS = 80;
constexpr int RES_BINARY_BYTES = 42;
constexpr int32_t RES_TEXT_HEADER_RECORDS = 5;
constexpr int32_t RES_BINARY_HEADER_RECORDS = 1;
// The first transition record of each form (the header records come first).
constexpr int32_t RES_TEXT_FIRST_TRANSITION = 6;
constexpr int32_t RES_BINARY_FIRST_TRANSITION = 2;
// Connection fields of one trailer record (two columns each).
constexpr int RES_TRAILER_FIELDS = 40;

enum ResForm : uint8_t {
    RES_FORM_TEXT = 0,
    RES_FORM_BINARY = 1,
};

// How a record decoded.
enum ResDecode : int {
    RES_DECODED = 0,       // every field read
    RES_OVERFLOWED = 1,    // a column shown as '*' could not be recovered from the packed
                           // words; that field reads 0 (a cause of 0 ends a cause walk)
    RES_NOT_RECORD = 2,    // not a transition record (a trailer record, or damaged)
};

// ---- Transition records -----------------------------------------------------------------

// The 80 columns of the text record (out receives exactly 80 characters, no line end).
// Integers are right-aligned and filled with '*' when they do not fit; the three packed
// words are printed unsigned; levels are one digit; the reals are 10 columns wide with
// five decimals below 10000, four below 100000, three below 1000000, two below 10000000,
// one below 100000000, none above; the mean time is rounded to single precision first.
void res_encode_text(const QueueRecord& r, char out[RES_TEXT_COLUMNS]);
// res_encode_text, and in *back (may be null) what res_decode_text gives for the record
// written, with its result: worked out from the values, without reading the columns.
ResDecode res_encode_text_read_back(const QueueRecord& r, char out[RES_TEXT_COLUMNS], QueueRecord* back);

// The record printed last by a writer of consecutive records, which the next is printed
// over: a column whose value is the one it shows is left as it is, and a number that
// differs only in its last digit, or its last four, has those rewritten. The records of a
// run come in waves of one time, and often of one variance, deviation, level word and
// cause, with record and element numbers that count up. A value-initialised one holds
// nothing yet.
struct ResTextRepeat {
    bool valid = false;
    QueueRecord record;             // its values
    QueueRecord back;               // what its real columns read back as
    uint16_t stars = 0;             // which of its columns show '*'
    const char* text = nullptr;     // where it was printed, which must hold its text still
    // Delay deviations printed before, by a hash of their bits (a run's delays come from a
    // few table entries): the column's text and what it reads back as. A value shown as '*'
    // is not kept.
    struct Deviation {
        uint64_t key = 0;           // the value's bits, and bit 32 set once it holds one
        char text[10] = {};
        float back = 0.0f;
    };
    static constexpr int kDeviations = 4;
    Deviation deviations[kDeviations];
};
// res_encode_text_read_back over the record *last holds (none when null), which then holds
// this one: out may be where that one was printed, or any other place (its text is copied).
ResDecode res_encode_text_read_back(const QueueRecord& r, char out[RES_TEXT_COLUMNS], QueueRecord* back,
                                    ResTextRepeat* last);
// Reads the columns back. Narrow columns shown as '*' are taken from the packed words
// where those hold them (the element, the output pin, the triggering pin, the level).
ResDecode res_decode_text(const char* record, size_t length, QueueRecord* out);
// True when a record after the header is a transition record and no trailer record: its
// column 17, the last digit of the source word, holds a digit (a trailer has a blank there).
bool res_text_is_transition(const char* record, size_t length);

// The 42 bytes of the binary record, field by field (unaligned float, float, double).
// Inline, so that a writer that makes the record only to encode it need not lay it out.
inline void res_encode_binary(const QueueRecord& r, uint8_t out[RES_BINARY_BYTES]);
// Sets every field of q to the value given, in the words res_encode_binary and the result
// writer read, so that reading a record just made does not wait for several stores.
template <class R = QueueRecord>
void res_set_record(R& q, int32_t cause, uint32_t source_word, uint32_t level_word,
                           uint32_t record_word, int16_t trigger_pin, int16_t output_pin, uint8_t level,
                           uint8_t previous_level, int32_t element, float variance, float delay_deviation,
                           double time);
// The same byte by byte, whatever the machine's byte order.
void res_encode_binary_portable(const QueueRecord& r, uint8_t out[RES_BINARY_BYTES]);
void res_decode_binary(const uint8_t in[RES_BINARY_BYTES], QueueRecord* out);

// ---- Header ---------------------------------------------------------------------------------

// Run status of the header: the initial evaluation wrote it, settling ended, the run ended.
enum ResStatus : int16_t {
    RES_STATUS_INITIAL = 0,
    RES_STATUS_SETTLED = 1,
    RES_STATUS_COMPLETE = 2,
};

struct ResultHeader {
    ResStatus status = RES_STATUS_INITIAL;
    std::string date_time;         // date-time text of the writing
    bool stamped_network = true;   // the network file began with "LAST ACCESS:"
    std::string design;
    std::string network_stamp;
    std::string stimuli_stamp;
    double current_time = 0.0;
    double start_time = 0.0;
    int32_t records = 0;           // records written, header records included
    double confidence_percent = 0.0;
    int32_t transitions = 0;
    int32_t to_x = 0;
    int32_t connections = 0;       // connections of the network
    int32_t errors = 0;
    uint8_t connection_delay = 0;  // 1 when the run's connection delay is not 0
    int32_t first_transition = RES_TEXT_FIRST_TRANSITION;
};

// The five header records of the text form (80 columns each).
void res_encode_text_header(const ResultHeader& h, std::string records[RES_TEXT_HEADER_RECORDS]);
// Reads the five records back: the date-time, the stamps after the design name in
// records 2 and 3, and the numbers of records 4 and 5 in free format. False when record 1
// does not begin "Simulation", or records 4 and 5 do not hold 9 or 10 finite numbers with
// whole counts that 32 bits hold.
bool res_decode_text_header(const std::string records[RES_TEXT_HEADER_RECORDS], ResultHeader* h);
// The binary header record. The error count is held at 32767, the 16-bit field's limit;
// the connection count is 0 in the header of status 0.
void res_encode_binary_header(const ResultHeader& h, uint8_t out[RES_BINARY_BYTES]);
void res_decode_binary_header(const uint8_t in[RES_BINARY_BYTES], ResultHeader* h);

// The trailer of the text form: one field " 0" per connection, RES_TRAILER_FIELDS to a
// record; the number of records it takes (0 for no connections) and record k (0-based).
int32_t res_trailer_records(int32_t connections);
void res_encode_trailer(int32_t connections, int32_t k, char out[RES_TEXT_COLUMNS]);

// ---- Inline definitions ---------------------------------------------------------------------

// Where the machine's byte order is the file's, a record's fields lie in memory as the
// binary record has them, in three runs: the cause to the previous level, the element to the
// deviation, and the time; only the padding between them is left out. The runs are copied
// (in the words res_set_record writes) only when every field of R has the file's size and
// form and the runs' own offsets, else the record is encoded byte by byte.
namespace res_binary_layout {
constexpr size_t kHeadBytes = 22;
constexpr size_t kMiddleBytes = 12;
constexpr size_t kTimeBytes = 8;
static_assert(kHeadBytes + kMiddleBytes + kTimeBytes == RES_BINARY_BYTES);

template <class R>
constexpr bool copies_fields() {
    return std::endian::native == std::endian::little && std::numeric_limits<float>::is_iec559 &&
           std::numeric_limits<double>::is_iec559 && std::is_same_v<decltype(R::cause), int32_t> &&
           std::is_same_v<decltype(R::source_word), int32_t> && std::is_same_v<decltype(R::level_word), int32_t> &&
           std::is_same_v<decltype(R::record_word), int32_t> && std::is_same_v<decltype(R::trigger_pin), int16_t> &&
           std::is_same_v<decltype(R::output_pin), int16_t> && std::is_same_v<decltype(R::level), uint8_t> &&
           std::is_same_v<decltype(R::previous_level), uint8_t> && std::is_same_v<decltype(R::element), int32_t> &&
           std::is_same_v<decltype(R::variance), float> && std::is_same_v<decltype(R::delay_deviation), float> &&
           std::is_same_v<decltype(R::time), double> && sizeof(float) == 4 && sizeof(double) == kTimeBytes &&
           offsetof(R, cause) == 0 && offsetof(R, source_word) == 4 && offsetof(R, level_word) == 8 &&
           offsetof(R, record_word) == 12 && offsetof(R, trigger_pin) == 16 && offsetof(R, output_pin) == 18 &&
           offsetof(R, level) == 20 && offsetof(R, previous_level) == 21 &&
           offsetof(R, variance) == offsetof(R, element) + 4 &&
           offsetof(R, delay_deviation) == offsetof(R, element) + 8;
}
}  // namespace res_binary_layout

// The record's fields set in the words the binary encoder and the result writer read them
// in (the cause with the source word, the level word with the record word, the narrow
// fields, the element, the variance with the deviation, the time), so that no read of a
// record just made spans two stores and waits for both; field by field where the record is
// laid out otherwise.
template <class R>
void res_set_record(R& q, int32_t cause, uint32_t source_word, uint32_t level_word,
                           uint32_t record_word, int16_t trigger_pin, int16_t output_pin, uint8_t level,
                           uint8_t previous_level, int32_t element, float variance, float delay_deviation,
                           double time) {
    if constexpr (res_binary_layout::copies_fields<R>() && offsetof(R, element) == 24 && offsetof(R, time) == 40) {
        auto* p = reinterpret_cast<uint8_t*>(&q);
        uint64_t words[5] = {
            static_cast<uint32_t>(cause) | uint64_t{source_word} << 32,
            level_word | uint64_t{record_word} << 32,
            static_cast<uint16_t>(trigger_pin) | uint64_t{static_cast<uint16_t>(output_pin)} << 16 |
                uint64_t{level} << 32 | uint64_t{previous_level} << 40,
            std::bit_cast<uint32_t>(variance) | uint64_t{std::bit_cast<uint32_t>(delay_deviation)} << 32,
            std::bit_cast<uint64_t>(time)};
        std::memcpy(p, &words[0], 8);
        std::memcpy(p + 8, &words[1], 8);
        std::memcpy(p + 16, &words[2], 8);
        std::memcpy(p + 24, &element, 4);
        std::memcpy(p + 28, &words[3], 8);
        std::memcpy(p + 40, &words[4], 8);
    } else {
        q.cause = cause;
        q.source_word = static_cast<int32_t>(source_word);
        q.level_word = static_cast<int32_t>(level_word);
        q.record_word = static_cast<int32_t>(record_word);
        q.trigger_pin = trigger_pin;
        q.output_pin = output_pin;
        q.level = level;
        q.previous_level = previous_level;
        q.element = element;
        q.variance = static_cast<decltype(q.variance)>(variance);
        q.delay_deviation = static_cast<decltype(q.delay_deviation)>(delay_deviation);
        q.time = static_cast<decltype(q.time)>(time);
    }
}

inline void res_encode_binary(const QueueRecord& r, uint8_t out[RES_BINARY_BYTES]) {
    if constexpr (res_binary_layout::copies_fields<QueueRecord>()) {
        using namespace res_binary_layout;
        // Read in the words res_set_record writes: the narrow fields' word ends in padding,
        // which the element's bytes then write over.
        const auto* in = reinterpret_cast<const uint8_t*>(&r);
        std::memcpy(out, in, 8);
        std::memcpy(out + 8, in + 8, 8);
        std::memcpy(out + 16, in + 16, 8);
        std::memcpy(out + kHeadBytes, in + offsetof(QueueRecord, element), 4);
        std::memcpy(out + kHeadBytes + 4, in + offsetof(QueueRecord, variance), 8);
        std::memcpy(out + kHeadBytes + kMiddleBytes, &r.time, kTimeBytes);
    } else {
        res_encode_binary_portable(r, out);
    }
}
