// The model-group reader shared by the device models, and its one refusal.
#include "simulation/simulator/models/model_group.h"

#include <cstdarg>
#include <cstdio>

#include "base/text.h"
#include "platform/ascii.h"
#include "schematic/library/libcodec.h"
#include "simulation/simulator/element.h"
#include "simulation/simulator/nbld.h"
#include "simulation/simulator/sim_error.h"
#include "simulation/simulator/sim_library.h"
#include "simulation/simulator/sim_run.h"

namespace {

// A null element or an unnamed instance yields an empty name, so the refusal's %s always receives
// a string.
const char* instance_of(const Element* e) { return e && e->instance_name ? e->instance_name : ""; }

// The decoder's own account of a field that is missing or does not parse.
[[noreturn]] void refuse_field(const Element* e, const char* what) {
    // An empty decoder error means the field was absent rather than malformed, and the refusal
    // then says "value missing".
    LibDecoder& d = simlib_cursor();
    mg_refuse(e, "%s: %s", what, d.error.empty() ? "value missing" : d.error.c_str());
}

}  // namespace

void mg_refuse(const Element* e, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string detail = text_vformat(format, args);
    va_end(args);
    std::string message = text_format(MG_REFUSAL, simlib_group().c_str(), instance_of(e), detail.c_str());
    sim_error_procedure(message.c_str());
}

int32_t mg_integer(const Element* e, const char* what, int32_t lo, int32_t hi) {
    LibDecoder& d = simlib_cursor();
    // The error is cleared before each read, so a refusal reports this field's failure and not one
    // left over from an earlier field.
    d.error.clear();
    int32_t v = 0;
    if (!dec_int(d, v)) refuse_field(e, what);
    // The range is checked only after a successful parse. For example, "units" read as 300 against
    // 1..255 stops the run with "units: 300 is outside 1..255".
    if (v < lo || v > hi) mg_refuse(e, "%s: %d is outside %d..%d", what, v, lo, hi);
    return v;
}

float mg_real(const Element* e, const char* what) {
    LibDecoder& d = simlib_cursor();
    d.error.clear();
    float v = 0.0f;
    if (!dec_real(d, v)) refuse_field(e, what);
    return v;
}

std::string mg_text(const Element* e, const char* what) {
    LibDecoder& d = simlib_cursor();
    d.error.clear();
    std::string v;
    if (!dec_string(d, v)) refuse_field(e, what);
    return v;
}

// The read and any refusal are those of mg_text; only the returned copy is upper-cased.
std::string mg_text_upper(const Element* e, const char* what) { return ascii_upper_copy(mg_text(e, what)); }

uint32_t mg_word(const Element* e, const char* what) {
    LibDecoder& d = simlib_cursor();
    d.error.clear();
    uint32_t v = 0;
    if (!dec_word(d, v)) refuse_field(e, what);
    return v;
}

bool mg_optional(int32_t* value) {
    LibDecoder& d = simlib_cursor();
    // The reader's position is compared before and after dec_version. An unchanged record and
    // column mean no field was taken, so the optional field is absent. A null `value` still
    // consumes a present field.
    int32_t rec = d.rec;
    int col = d.col;
    int v = dec_version(d);
    if (d.rec == rec && d.col == col) return false;
    if (value) *value = v;
    return true;
}

Element* mg_next_ic(const Element* first) {
    Element* other = sim_element(nbld_read_ic_number());
    // A number with no element behind it is refused, and so is an element whose class differs from
    // the first IC's. The refusal names the model from the first IC's class.
    if (!other || other->cls != first->cls) {
        mg_refuse(first, "IC %s of the entry is not of model %s", instance_of(other),
                  first->cls && first->cls->model_name ? first->cls->model_name : "");
    }
    return other;
}

void mg_check_pins(const Element* e, int inputs, int outputs) {
    // Both counts must match exactly. An IC with more pins than the group describes is refused
    // just as one with fewer is.
    if (e->inputs != inputs || e->outputs != outputs) {
        mg_refuse(e, "the IC has %d inputs and %d outputs, the model needs %d and %d", e->inputs, e->outputs, inputs,
                  outputs);
    }
}
