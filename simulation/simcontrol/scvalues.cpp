// The checks, toggles, sliders and shown texts of the simulation-control form.
#include "simulation/simcontrol/scvalues.h"

#include <cstdlib>

#include "base/text.h"
#include "simulation/common/netnames.h"

namespace {

// Every setter and reader below works on this one shared state, so a refused value must return
// before anything is written to it.
SimControlState& S() { return simctl_state(); }

// Bounds are inclusive at both ends: in_range accepts v == low and v == high, and the parsers get
// the same pair as their limits.
struct Range {
    long long low, high;
};

constexpr Range kQueue{1, 32767};             // the simulator cuts chains at this depth
constexpr Range kXLimit{-32767, 32767};
constexpr Range kQuality{0, 100};

bool in_range(long long v, Range r) { return v >= r.low && v <= r.high; }

const char* yes_no(bool yes) { return yes ? "YES" : "NO"; }

// An empty answer returns before the parse and leaves field as it was. Any text that is no integer
// gives SC_BAD_PARAMETER, not SC_NOT_INTEGER; the parser checks the range, so for the queue "0" or
// "40000" gives SC_OUT_OF_RANGE and field stays. Both callers pass ranges inside int16_t, which
// keeps the cast exact.
ScRefusal set_bounded(const std::string& text, Range range, int16_t& field) {
    if (text.empty()) return SC_ACCEPTED;
    // An integer answer: optional sign and digits.
    int64_t v = 0;
    const TextNumberResult typed =
        text_parse_integer(text.c_str(), {.form = TEXT_FORM_PLAIN, .low = range.low, .high = range.high}, &v);
    if (typed == TEXT_NUMBER_NONE) return SC_BAD_PARAMETER;
    if (typed == TEXT_NUMBER_OUT_OF_RANGE) return SC_OUT_OF_RANGE;
    field = static_cast<int16_t>(v);
    return SC_ACCEPTED;
}

// A time or a length: a whole number of 0 or more kept as typed (and as a number when
// value is given), or an empty text.
ScRefusal set_length(const std::string& text, std::string& kept, double* value) {
    // Empty clears the text only; a number kept through value stays as it was, so block.sim_time
    // keeps its last value while the field shows nothing.
    if (text.empty()) {
        kept.clear();
        return SC_ACCEPTED;
    }
    double v = 0;
    // Every text the parser rejects is reported as not an integer; the sign is checked after, so
    // "-3" parses and is refused as SC_NEGATIVE.
    if (text_parse_real(text.c_str(), {.form = TEXT_FORM_PLAIN, .point = false, .finite = false}, &v) != TEXT_NUMBER_OK)
        return SC_NOT_INTEGER;
    if (v < 0) return SC_NEGATIVE;
    kept = text;
    if (value) *value = v;
    return SC_ACCEPTED;
}

// The default branch gives 0..1 to the flags (race to corrections, build, compressed) and also to
// SC_NUMBERS, which sc_set_number then refuses in its switch.
Range number_range(ScNumber which) {
    switch (which) {
    case SC_NUM_MAX_CPU: return {0, 2147483647};
    case SC_NUM_QUEUE: return kQueue;
    case SC_NUM_X_LIMIT: return kXLimit;
    case SC_NUM_SUPPLY:
    case SC_NUM_TEMPERATURE: return {-1, 1};
    default: return {0, 1};
    }
}

}  // namespace

// For SC_OUT_OF_RANGE the range shown is the queue's, the X limit's, or for any other item the
// quality's; %3lld pads the low end, so the queue gives "range   1 <---> 32767".
std::string sc_refusal_text(ScItem item, ScRefusal refusal, const std::string& value) {
    switch (refusal) {
    case SC_ACCEPTED: return "";
    case SC_NOT_INTEGER: return "Illegal value, must be an integer.\n";
    case SC_NOT_REAL: return "Illegal value, must be a real number.\n";
    case SC_BAD_PARAMETER: return "Illegal parameter!\n";
    case SC_NEGATIVE: return "Illegal value, must not be negative.\n";
    case SC_BAD_DESIGN_NAME:
        return text_format("Illegal design name: %s\nA name has 1 to %d letters, digits, '_' or '-', not '-' first.\n",
                           value.c_str(), SIM_DESIGN_NAME_MAX);
    case SC_OUT_OF_RANGE: {
        Range r = item == SC_QUEUE ? kQueue : item == SC_X_LIMIT ? kXLimit : kQuality;
        return text_format("Illegal value, must be in the range %3lld <---> %lld.\n", r.low, r.high);
    }
    }
    return "";
}

// The name goes to both the design buffer and the shown text; a run lower-cases only the buffer,
// so the field keeps the case it was given.
ScRefusal sc_set_design(const std::string& name) {
    if (!sim_design_name_ok(name.c_str())) return SC_BAD_DESIGN_NAME;
    S().design = name;
    S().kept_text[SC_DESIGN] = name;
    return SC_ACCEPTED;
}

ScRefusal sc_set_sim_time(const std::string& text) {
    return set_length(text, S().sim_time_text, &S().block.sim_time);
}

// Only the text is kept; the parser's own bounds make 0 and 100 valid and 100.5 SC_OUT_OF_RANGE,
// and sc_write_system_parameters parses the text again to get the quantile.
ScRefusal sc_set_quality(const std::string& text) {
    if (text.empty()) {
        S().quality_text.clear();
        return SC_ACCEPTED;
    }
    double v = 0;
    const TextNumberResult typed = text_parse_real(
        text.c_str(),
        {.form = TEXT_FORM_PLAIN,
         .finite = false,
         .low = static_cast<double>(kQuality.low),
         .high = static_cast<double>(kQuality.high)},
        &v);
    if (typed == TEXT_NUMBER_NONE) return SC_NOT_REAL;
    if (typed == TEXT_NUMBER_OUT_OF_RANGE) return SC_OUT_OF_RANGE;
    S().quality_text = text;
    return SC_ACCEPTED;
}

ScRefusal sc_set_wire(const std::string& text) { return set_length(text, S().wire_text, nullptr); }

ScRefusal sc_set_queue(const std::string& text) { return set_bounded(text, kQueue, S().block.queue_length); }

ScRefusal sc_set_x_limit(const std::string& text) { return set_bounded(text, kXLimit, S().block.x_limit); }

// The range is checked before the switch, so a refused value changes nothing: SC_NUM_SUPPLY with 2
// is refused, with -1 set. SC_NUMBERS passes the 0..1 check and is refused in the switch.
ScRefusal sc_set_number(ScNumber which, long long v) {
    if (!in_range(v, number_range(which))) return SC_OUT_OF_RANGE;
    SystemParameters& b = S().block;
    switch (which) {
    case SC_NUM_MAX_CPU: b.max_cpu = static_cast<int32_t>(v); break;
    case SC_NUM_QUEUE: b.queue_length = static_cast<int16_t>(v); break;
    case SC_NUM_RACE: b.race = static_cast<uint8_t>(v); break;
    case SC_NUM_CHIP: b.chip = static_cast<uint8_t>(v); break;
    case SC_NUM_CORRELATION: b.correlation = static_cast<uint8_t>(v); break;
    case SC_NUM_NOTES: b.notes = static_cast<uint8_t>(v); break;
    case SC_NUM_WARNINGS: b.warnings = static_cast<uint8_t>(v); break;
    case SC_NUM_CORRECTIONS: b.corrections = static_cast<uint8_t>(v); break;
    case SC_NUM_X_LIMIT: b.x_limit = static_cast<int16_t>(v); break;
    case SC_NUM_BUILD: S().build = static_cast<int16_t>(v); break;
    case SC_NUM_COMPRESSED: S().compressed = static_cast<int16_t>(v); break;
    case SC_NUM_SUPPLY: b.supply = static_cast<int16_t>(v); break;
    case SC_NUM_TEMPERATURE: b.temperature = static_cast<int16_t>(v); break;
    case SC_NUMBERS: return SC_OUT_OF_RANGE;
    }
    return SC_ACCEPTED;
}

// Returns the stored numbers unchanged, so an unset queue length reads 0 here although the form
// shows 50; SC_NUMBERS gives 0.
long long sc_number(ScNumber which) {
    const SystemParameters& b = S().block;
    switch (which) {
    case SC_NUM_MAX_CPU: return b.max_cpu;
    case SC_NUM_QUEUE: return b.queue_length;
    case SC_NUM_RACE: return b.race;
    case SC_NUM_CHIP: return b.chip;
    case SC_NUM_CORRELATION: return b.correlation;
    case SC_NUM_NOTES: return b.notes;
    case SC_NUM_WARNINGS: return b.warnings;
    case SC_NUM_CORRECTIONS: return b.corrections;
    case SC_NUM_X_LIMIT: return b.x_limit;
    case SC_NUM_BUILD: return S().build;
    case SC_NUM_COMPRESSED: return S().compressed;
    case SC_NUM_SUPPLY: return b.supply;
    case SC_NUM_TEMPERATURE: return b.temperature;
    case SC_NUMBERS: break;
    }
    return 0;
}

// XOR flips a 0/1 value. Stored correlation 1 is shown as NO, so from chip 0, correlation 1,
// turning chip over gives chip 1 and clears correlation, and SC_CORRELATION is returned so that
// field can be redrawn. 0 means nothing else changed.
int sc_toggle(ScItem item) {
    SystemParameters& b = S().block;
    switch (item) {
    case SC_RACE: b.race ^= 1; break;
    case SC_CHIP:
        b.chip ^= 1;
        if (b.chip == 1 && b.correlation == 1) {
            b.correlation = 0;
            return SC_CORRELATION;
        }
        break;
    case SC_CORRELATION:
        b.correlation ^= 1;
        if (b.correlation == 1 && b.chip == 1) {
            b.chip = 0;
            return SC_CHIP;
        }
        break;
    case SC_NOTES: b.notes ^= 1; break;
    case SC_WARNINGS: b.warnings ^= 1; break;
    case SC_CORRECTIONS: b.corrections ^= 1; break;
    case SC_COMPRESSED: S().compressed ^= 1; break;
    default: break;
    }
    return 0;
}

// Both thresholds are strict, so x equal to 2030 or 1960 (1800 or 1730 for supply) gives normal;
// any other item is ignored.
void sc_slider_pick(ScItem item, double x) {
    SystemParameters& b = S().block;
    if (item == SC_TEMPERATURE)
        b.temperature = static_cast<int16_t>(x > 2030 ? 1 : x < 1960 ? -1 : 0);
    else if (item == SC_SUPPLY)
        b.supply = static_cast<int16_t>(x > 1800 ? 1 : x < 1730 ? -1 : 0);
}

// Normal and high markers sit on the pick thresholds, the low one 70 below normal: temperature -1
// gives 1890, supply -1 gives 1660. Any item but SC_TEMPERATURE gets the supply marker.
double sc_slider_marker(ScItem item) {
    const SystemParameters& b = S().block;
    if (item == SC_TEMPERATURE) return b.temperature > 0 ? 2030 : b.temperature < 0 ? 1890 : 1960;
    return b.supply > 0 ? 1800 : b.supply < 0 ? 1660 : 1730;
}

// Race and correlation are shown inverted (stored 1 is NO), a queue length of 0 as 50, an X limit
// of 0 and an empty wire length as <unspec>, while an empty time or quality shows nothing.
std::string sc_item_text(int item) {
    const SimControlState& s = S();
    const SystemParameters& b = s.block;
    switch (item) {
    case SC_TITLE: return s.title;
    case SC_SIM_TIME: return s.sim_time_text.empty() ? "" : s.sim_time_text + " ns";
    case SC_QUALITY: return s.quality_text.empty() ? "" : s.quality_text + " %";
    case SC_QUEUE: return std::to_string(b.queue_length == 0 ? 50 : b.queue_length);
    case SC_RACE: return yes_no(b.race != 1);
    case SC_CHIP: return yes_no(b.chip == 1);
    case SC_CORRELATION: return yes_no(b.correlation != 1);
    case SC_NOTES: return yes_no(b.notes == 1);
    case SC_WARNINGS: return yes_no(b.warnings == 1);
    case SC_CORRECTIONS: return yes_no(b.corrections == 1);
    case SC_X_LIMIT: return b.x_limit == 0 ? SC_UNSPEC : std::to_string(b.x_limit);
    case SC_BUILD: return yes_no(s.build == 1);
    case SC_COMPRESSED: return yes_no(s.compressed == 1);
    case SC_TEMPERATURE:
    case SC_SUPPLY: return "-->";
    case SC_WIRE: return s.wire_text.empty() ? SC_UNSPEC : s.wire_text + " cm";
    default: break;
    }
    // The design, the batch fields 4 to 13 and the checkpoint show their kept texts; every other
    // item, such as RUN or QUIT, shows nothing.
    if ((item >= SC_DESIGN && item <= SC_BATCH_QUEUE) || item == SC_CHECKPOINT)
        return s.kept_text[static_cast<size_t>(item)];
    return "";
}
