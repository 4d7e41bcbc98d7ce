// The bytes of a stimuli's files: ".gsd" written and read with its checks, ".et" and ".sif".
#include "simulation/stimedit/stimfiles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>

#include "base/endian.h"
#include "base/mem.h"
#include "simulation/common/et_codec.h"
#include "simulation/common/sif_codec.h"
#include "simulation/stimedit/stimuli.h"

namespace {

// Header offsets of ".gsd".
constexpr size_t kTitle = 0;
// The date-time field starts right after the 82-byte title and is as long. The reals from 174 step
// by 4, so the int16 at kValue (206) ends exactly at the 208-byte SE_GSD_HEADER.
constexpr size_t kSaved = 82;
constexpr size_t kVersion = 164;
constexpr size_t kReserved = 166;
constexpr size_t kCount = 170;
constexpr size_t kTimeStart = 174;
constexpr size_t kRowFirst = 178;
constexpr size_t kTimeEnd = 182;
constexpr size_t kRowLast = 186;
constexpr size_t kGridOrigin = 190;
constexpr size_t kGridPitch = 194;
constexpr size_t kMaxTime = 198;
constexpr size_t kDeviation = 202;
constexpr size_t kValue = 206;
constexpr size_t kTextField = 82;
// One transition is an int16 value followed by two 4-byte reals: 2 + 4 + 4 = 10 bytes.
constexpr size_t kTransitionSize = 10;

// Gives a writable byte pointer into out. The caller must already have sized out so that every
// byte written at this offset lies inside it.
unsigned char* at_byte(std::string& out, size_t at) { return reinterpret_cast<unsigned char*>(&out[at]); }

void put16(std::string& out, size_t at, int v) { le_put16(at_byte(out, at), static_cast<uint32_t>(v)); }
void put32(std::string& out, size_t at, int32_t v) { le_put32(at_byte(out, at), static_cast<uint32_t>(v)); }
// The float's bit pattern is copied into an integer with memcpy, so the IEEE single is stored
// little-endian exactly as it is in memory.
void put_real(std::string& out, size_t at, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    le_put32(at_byte(out, at), bits);
}
void append16(std::string& out, int v) { le_append16(out, static_cast<uint32_t>(v)); }
// Grows the string by four zero bytes, then writes the real into them, so the value lands at the
// end.
void append_real(std::string& out, float v) {
    out.append(4, '\0');
    put_real(out, out.size() - 4, v);
}

// The unsigned little-endian value is cast to the signed type, so stored bytes FF FF read back as
// -1.
int16_t get16(const uint8_t* p, size_t at) { return static_cast<int16_t>(le_get16(p + at)); }
int32_t get32(const uint8_t* p, size_t at) { return static_cast<int32_t>(le_get32(p + at)); }
float get_real(const uint8_t* p, size_t at) {
    uint32_t bits = le_get32(p + at);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// A reader over the bytes that tells a short read apart.
struct Cursor {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    // Written as a subtraction rather than at + n <= size, so a huge n cannot wrap around. This
    // needs at <= size, which holds because at only moves forward past bytes that an earlier has()
    // admitted.
    bool has(size_t n) const { return n <= size - at; }
    // Neither reader checks the bounds itself; each caller calls has() for the bytes it is about
    // to take.
    int16_t i16() {
        int16_t v = get16(data, at);
        at += 2;
        return v;
    }
    float real() {
        float v = get_real(data, at);
        at += 4;
        return v;
    }
};

// A text field of the header: its bytes up to the first NUL; false when it holds none.
bool text_field(const uint8_t* p, size_t at, char* out) {
    // The search is limited to the field's 82 bytes, so a field without a NUL is refused. All 82
    // bytes, padding included, are copied, so out must hold 82 bytes.
    const void* nul = std::memchr(p + at, 0, kTextField);
    if (!nul) return false;
    std::memcpy(out, p + at, kTextField);
    return true;
}

bool finite(float v) { return std::isfinite(v); }

// p must hold the full 208-byte header; se_gsd_decode checks this first. The text fields are
// checked for a NUL before strcmp runs, so the comparison stays inside the field. Example: start
// 0, end 1000, maximum 1000 passes; an end of 1200 with a maximum of 1000 is refused.
SeFileResult read_header(const uint8_t* p, StimuliHeader* h) {
    char title[kTextField];
    if (!text_field(p, kTitle, title) || std::strcmp(title, SE_GSD_TITLE) != 0) return SE_FILE_UNRECOGNIZED;
    std::memcpy(h->title, title, sizeof h->title);
    if (!text_field(p, kSaved, h->saved)) return SE_FILE_UNRECOGNIZED;
    h->version = get16(p, kVersion);
    h->reserved[0] = get16(p, kReserved);
    h->reserved[1] = get16(p, kReserved + 2);
    h->signal_count = get32(p, kCount);
    h->time_start = get_real(p, kTimeStart);
    h->row_first = get_real(p, kRowFirst);
    h->time_end = get_real(p, kTimeEnd);
    h->row_last = get_real(p, kRowLast);
    h->grid_origin = get_real(p, kGridOrigin);
    h->grid_pitch = get_real(p, kGridPitch);
    h->max_time = get_real(p, kMaxTime);
    h->default_deviation = get_real(p, kDeviation);
    h->default_value = get16(p, kValue);
    // The negated comparisons below already refuse a NaN, but an infinity could still pass them
    // (end <= an infinite maximum), so every real must be finite first.
    for (float v : {h->time_start, h->row_first, h->time_end, h->row_last, h->grid_origin, h->grid_pitch, h->max_time,
                    h->default_deviation})
        if (!finite(v)) return SE_FILE_UNRECOGNIZED;
    // A value outside 0 to 3 is not one of the four SeValue values.
    if (h->signal_count < 0 || h->default_value < 0 || h->default_value > 3) return SE_FILE_UNRECOGNIZED;
    if (!(h->time_start >= 0.0f && h->time_start < h->time_end && h->time_end <= h->max_time))
        return SE_FILE_UNRECOGNIZED;
    if (!(h->row_first >= 0.0f && h->row_first < h->row_last)) return SE_FILE_UNRECOGNIZED;
    return SE_FILE_OK;
}

// Reads one signal at the cursor into a new signal (null with the result on a fault).
StimuliSignal* read_signal(Cursor& c, SeFileResult* result) {
    if (!c.has(4)) {
        *result = SE_FILE_PREMATURE_END;
        return nullptr;
    }
    int16_t length = c.i16();
    int16_t count = c.i16();
    // The length counts the NUL, so it is at least 1. A length of 1 gives an empty name, which
    // se_signal_name_ok refuses further on. A signal must hold at least one transition.
    if (length < 1 || count < 1) {
        *result = SE_FILE_UNRECOGNIZED;
        return nullptr;
    }
    if (!c.has(static_cast<size_t>(length))) {
        *result = SE_FILE_PREMATURE_END;
        return nullptr;
    }
    const char* name = reinterpret_cast<const char*>(c.data + c.at);
    // Example: length 4 over bytes "CLK\0" gives text "CLK". The last byte must be the NUL, and no
    // NUL may come earlier.
    std::string text(name, static_cast<size_t>(length) - 1);
    if (name[length - 1] != '\0' || text.find('\0') != std::string::npos || !se_signal_name_ok(text)) {
        *result = SE_FILE_UNRECOGNIZED;
        return nullptr;
    }
    c.at += static_cast<size_t>(length);
    // 9 bytes: the hidden byte plus the two 4-byte reals.
    if (!c.has(9)) {
        *result = SE_FILE_PREMATURE_END;
        return nullptr;
    }
    uint8_t hidden = c.data[c.at++];
    float deviation = c.real();
    float row = c.real();
    if (!finite(deviation) || !finite(row)) {
        *result = SE_FILE_UNRECOGNIZED;
        return nullptr;
    }
    StimuliSignal* s = se_signal_new(text.c_str(), deviation, 0);
    if (!s) {
        *result = SE_FILE_NO_MEMORY;
        return nullptr;
    }
    // The signal is made with a transition of its own; the file's replace it.
    ring_clear(s->transitions, RING_DISPOSE);
    // The hidden byte is kept as stored, whatever its value.
    s->hidden = hidden;
    s->row = row;
    float previous = 0.0f;
    for (int i = 0; i < count; ++i) {
        if (!c.has(kTransitionSize)) {
            *result = SE_FILE_PREMATURE_END;
            se_signal_free(s);
            return nullptr;
        }
        int16_t value = c.i16();
        float mean = c.real();
        float dev = c.real();
        // The first transition must sit at time 0, and each later one no earlier than the one
        // before; equal times pass. Example: means 0, 5, 5, 12 pass; 0, 5, 3 fail at the third.
        bool ok = value >= 0 && value <= 3 && finite(mean) && finite(dev) &&
                  (i == 0 ? mean == 0.0f : mean >= previous);
        if (!ok) {
            *result = SE_FILE_UNRECOGNIZED;
            se_signal_free(s);
            return nullptr;
        }
        previous = mean;
        if (!se_transition_append(s, value, mean, dev)) {
            *result = SE_FILE_NO_MEMORY;
            se_signal_free(s);
            return nullptr;
        }
    }
    *result = SE_FILE_OK;
    return s;
}

}  // namespace

// The header is built in a zero-filled string, so the title, copied without its NUL, and the
// reserved words stay NUL-padded or 0. The date-time text is cut to 81 bytes, so its field keeps
// the NUL that text_field needs on reading.
SeFileResult se_gsd_encode(const Stimuli* stimuli, const char* date_time, std::string* out) {
    out->clear();
    std::string bytes(SE_GSD_HEADER, '\0');
    const StimuliHeader& h = stimuli->header;
    std::memcpy(&bytes[kTitle], SE_GSD_TITLE, std::strlen(SE_GSD_TITLE));
    if (date_time) std::memcpy(&bytes[kSaved], date_time, std::min(std::strlen(date_time), kTextField - 1));
    put16(bytes, kVersion, 1);
    // The stored count comes from the ring itself, not from header.signal_count, so it always
    // matches the signals written below.
    put32(bytes, kCount, se_signal_count(stimuli));
    put_real(bytes, kTimeStart, h.time_start);
    put_real(bytes, kRowFirst, h.row_first);
    put_real(bytes, kTimeEnd, h.time_end);
    put_real(bytes, kRowLast, h.row_last);
    put_real(bytes, kGridOrigin, h.grid_origin);
    put_real(bytes, kGridPitch, h.grid_pitch);
    put_real(bytes, kMaxTime, h.max_time);
    put_real(bytes, kDeviation, h.default_deviation);
    put16(bytes, kValue, h.default_value);
    for (StimuliSignal* s = se_first_signal(stimuli); s; s = se_next_signal(s)) {
        int count = se_transition_count(s);
        // Both the count and the name length with its NUL are written as int16. Example: a
        // 32767-character name needs 32768 and is refused. out was cleared above and is not
        // assigned on this path.
        if (count > SE_MAX_COUNT || s->name.size() + 1 > static_cast<size_t>(SE_MAX_COUNT))
            return SE_FILE_TOO_MANY_TRANSITIONS;
        // The field order here is the one read_signal expects.
        append16(bytes, static_cast<int>(s->name.size() + 1));
        append16(bytes, count);
        bytes.append(s->name);
        bytes.push_back('\0');
        bytes.push_back(static_cast<char>(s->hidden));
        append_real(bytes, s->deviation);
        append_real(bytes, s->row);
        for (StimuliTransition* t = se_first_transition(s); t; t = se_next_transition(t)) {
            append16(bytes, t->value);
            append_real(bytes, t->mean);
            append_real(bytes, t->deviation);
        }
    }
    *out = std::move(bytes);
    return SE_FILE_OK;
}

// The signals are read into a ring of their own, and the stimuli is touched only after the header
// and every signal have passed their checks. The set of names catches a repeated name, for example
// two signals "A". Bytes after the last signal are left unread.
SeFileResult se_gsd_decode(const void* bytes, size_t size, Stimuli* stimuli) {
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    if (!p || size < SE_GSD_HEADER) return SE_FILE_SHORT_HEADER;
    StimuliHeader header{};
    SeFileResult result = read_header(p, &header);
    if (result != SE_FILE_OK) return result;
    Cursor c{p, size, SE_GSD_HEADER};
    RingNode* signals = ring_new();
    if (!signals) return SE_FILE_NO_MEMORY;
    std::set<std::string> names;
    for (int32_t i = 0; i < header.signal_count && result == SE_FILE_OK; ++i) {
        StimuliSignal* s = read_signal(c, &result);
        if (!s) break;
        if (!names.insert(s->name).second) {
            result = SE_FILE_UNRECOGNIZED;
            se_signal_free(s);
            break;
        }
        ring_insert_before(s, signals);
    }
    // On any fault, every signal read so far is freed along with the new ring, and the stimuli
    // keeps what it held before.
    if (result != SE_FILE_OK) {
        ring_for_each<StimuliSignal>(signals, [](StimuliSignal* s) { se_signal_free(s); });
        mem_dispose(signals);
        return result;
    }
    // Whatever the stimuli held goes; the file's signals take their place.
    if (stimuli->signals) {
        // The old signals are freed only now, once the file's signals are known to be good.
        ring_for_each<StimuliSignal>(stimuli->signals, [](StimuliSignal* s) { se_signal_free(s); });
        mem_dispose(stimuli->signals);
    }
    stimuli->signals = signals;
    // The whole header is taken from the file, title, date text and stored count included.
    stimuli->header = header;
    return SE_FILE_OK;
}

// The names are collected in display order. A null date-time is passed on as an empty text.
std::string se_et_text(const Stimuli* stimuli, const char* date_time) {
    std::vector<std::string> names;
    for (StimuliSignal* s = se_first_signal(stimuli); s; s = se_next_signal(s)) names.push_back(s->name);
    return et_encode(date_time ? date_time : "", names);
}

// Each signal is copied with its deviation and its transitions in ring order, and the stimuli's
// maximum time goes to the compiler. When the compiler refuses, out stays empty because it was
// cleared above.
SeFileResult se_sif_encode(const Stimuli* stimuli, const std::string& block_name, std::vector<uint8_t>* out) {
    out->clear();
    std::vector<SifSignal> signals;
    for (StimuliSignal* s = se_first_signal(stimuli); s; s = se_next_signal(s)) {
        SifSignal sig{s->name, s->deviation, {}};
        for (StimuliTransition* t = se_first_transition(s); t; t = se_next_transition(t))
            sig.transitions.push_back(SifTransition{t->value, t->mean, t->deviation});
        signals.push_back(std::move(sig));
    }
    SifWriter w;
    if (!sif_compile_stimuli(&w, block_name, signals, stimuli->header.max_time)) return SE_FILE_TOO_MANY_STATEMENTS;
    *out = std::move(w.bytes);
    return SE_FILE_OK;
}
