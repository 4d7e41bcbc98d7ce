// RESISTOR and CAPACITOR: user values, reference kinds, weak drives, RC delays and the
// resistance seen towards the supply.
#include "simulation/simulator/models/passive.h"

#include <cmath>
#include <cstring>

#include "base/mem.h"
#include "base/num.h"
#include "base/text.h"
#include "simulation/common/netnames.h"
#include "simulation/simulator/net.h"
#include "simulation/simulator/sim_error.h"
#include "simulation/simulator/sim_library.h"
#include "simulation/simulator/sim_run.h"
#include "simulation/simulator/signal_process.h"
#include "simulation/simulator/transition.h"

namespace {

// Passive begins with its Element base, so this cast is how every slot function here reaches the
// value, kind and deviation fields.
Passive* as_passive(Element* e) { return static_cast<Passive*>(e); }

// The element on the other end of a pin's connection, found through the pin's slot; callers take
// null to mean the pin is unconnected.
Element* connection_at(Element* e, int pin) { return e->peer_element[elem_pin_index(e, pin)]; }

// The total load of the connection on an output (0 when the output has none).
double output_load(Element* e, int pin) {
    Element* c = connection_at(e, pin);
    return c ? static_cast<double>(c->total_load) : 0.0;
}

// ---- Shared ----

int32_t pin_kind_weak(Element*, int) { return 1; }

// Shared by both parts: the value is read with K/M units, the tolerance as a plain number whose
// trailing '%' the parser leaves unread.
void read_user_parameters(Element* e) {
    Passive* p = as_passive(e);
    // The group's two leading integers are read and dropped so that the value and tolerance texts
    // come next.
    simlib_integer();
    simlib_integer();
    std::string text = simlib_text();
    double value = 0.0;
    if (!passive_parse_value(text, PASSIVE_WITH_UNITS, &value)) simlib_refuse(text_format("%s: value \"%s\" is no number", e->cls->model_name, text.c_str()));
    text = simlib_text();
    double percent = 0.0;
    if (!passive_parse_value(text, PASSIVE_PLAIN, &percent)) {
        simlib_refuse(text_format("%s: tolerance \"%s\" is no number", e->cls->model_name, text.c_str()));
    }
    p->value = static_cast<float>(value);
    // A tolerance text of "5%" parses to 5 and is kept as 0.05.
    p->tolerance = static_cast<float>(percent / 100.0);
}

// None is an unconnected side, Other a net whose name gives no reference level, Up a level-1
// reference and Down a level-0 one.
enum class Reference { None, Other, Up, Down };

Reference reference_of(Element* e, int side) {
    Element* c = connection_at(e, side);
    if (!c) return Reference::None;
    // A connection without a name is looked up as the empty name; any level other than 0 or 1
    // counts as Other.
    int level = sim_reference_level(c->instance_name ? c->instance_name : "");
    return level == 1 ? Reference::Up : level == 0 ? Reference::Down : Reference::Other;
}

// ---- RESISTOR ----

double resistor_delay(Passive* p, int pin) { return p->value * PASSIVE_RC_FACTOR * output_load(p, pin); }

// The kind, the levels found at the sides and the deviations of the outputs.
void resistor_settle(Passive* p) {
    // Index 0 stands for side -1 and index 1 for side -2 in side_level. When both sides are
    // references, side -2 is seen last and decides the kind.
    const int sides[2] = {-1, -2};
    for (int s = 0; s < 2; ++s) {
        switch (reference_of(p, sides[s])) {
        case Reference::None: p->side_level[s] = LEVEL_X; break;
        case Reference::Other: p->side_level[s] = LEVEL_Z; break;
        case Reference::Up:
            p->side_level[s] = LEVEL_HIGH;
            p->kind = PASSIVE_PULL_UP;
            break;
        case Reference::Down:
            p->side_level[s] = LEVEL_LOW;
            p->kind = PASSIVE_PULL_DOWN;
            break;
        }
    }
    double r = p->value;
    // Tolerance and load spread are both taken as three standard deviations.
    double t = p->tolerance / 3.0;
    for (int out = 1; out <= 2; ++out) {
        Element* c = connection_at(p, out);
        double deviation = 0.0;
        if (c) {
            double load = c->total_load;
            double s = c->load_spread / 3.0;
            // This is the mean RC delay times sqrt(t² + s² + t²s²), the relative spread of a
            // product of two independent factors. Example: 1000 ohms at 3 %, load 100, no spread:
            // t = 0.01, the root is 1, the deviation 0.916 against a mean of 91.63.
            deviation = 0.9162907 * std::sqrt(r * r * load * load * 1.0e-06 * (t * t + s * s + t * t * s * s));
        }
        p->deviation[out - 1] = static_cast<float>(deviation);
    }
    p->settled = 1;
}

// The kind is reset to series first, since resistor_settle only ever raises it to a pull. Output 1
// then carries side -1's level onto the other net: a side tied to VCC drives output 1 HIGH, an
// unconnected side X and a plain net Z.
void resistor_initial_evaluation(Element* e) {
    Passive* p = as_passive(e);
    p->kind = PASSIVE_SERIES;
    resistor_settle(p);
    e->cls->drive_output(e, 1, p->side_level[0]);
    e->cls->drive_output(e, 2, p->side_level[1]);
}

// The level of the net at input `pin` that a series resistor passes on.
int resistor_input_level(Passive* p, int pin) {
    Element* c = connection_at(p, pin);
    if (c && c->inputs == 1) {
        SignalProcess* s = c->newest[elem_pin_index(c, -1)];
        return s ? sig_level(s) : LEVEL_Z;
    }
    int level = elem_pin_level(p, pin);
    if (level == LEVEL_X && c) return net_level_without(c, p);
    return level;
}

void resistor_evaluate(Element* e) {
    Passive* p = as_passive(e);
    int pin = sim_run().current_pin;
    // Pull resistors keep their initial drive; only a series resistor passes changes through, from
    // input -1 to output 1 and from -2 to output 2.
    if (p->kind != PASSIVE_SERIES || (pin != -1 && pin != -2)) return;
    int out = -pin;
    int level = resistor_input_level(p, pin);
    // Nothing is scheduled when the output already stands at that level, Z included.
    if (level == elem_pin_level_with_z(e, out)) return;
    SignalProcess* arriving = elem_newest(e, pin);
    double input_variance = arriving ? arriving->variance : 0.0;
    double deviation = p->deviation[out - 1];
    // The arriving signal's variance is carried forward and the resistor's own deviation squared
    // is added to it.
    tim_drive_connection(e, out, level, deviation * deviation + input_variance, deviation, resistor_delay(p, out),
                         TIM_NO_CORRELATION);
}

// Records which output was asked about, so resistor_delay_deviation must be called after this to
// get the matching side.
double resistor_delay_mean(Element* e, int pin, int, int, int, int) {
    Passive* p = as_passive(e);
    if (pin != 1 && pin != 2) return 0.0;
    p->current_side = static_cast<int16_t>(pin - 1);
    return resistor_delay(p, pin);
}

double resistor_delay_deviation(Element* e, int, int) {
    Passive* p = as_passive(e);
    return p->deviation[p->current_side == 1 ? 1 : 0];
}

// A resistor puts no load on either net.
int32_t input_load_0(Element*, int) { return 0; }

// Gives the resistance from a pin to the supply and its standard deviation, or -1 for both when
// there is no path. A pull-down has none, a pull-up is its own value, and a series resistor adds
// whatever lies past its far side.
double resistor_pin_resistance(Element* e, int pin, double* deviation) {
    Passive* p = as_passive(e);
    auto none = [deviation]() {
        if (deviation) *deviation = -1.0;
        return -1.0;
    };
    // Settles lazily, in case this is asked before the initial evaluation has run.
    if (!p->settled) {
        p->kind = PASSIVE_SERIES;
        resistor_settle(p);
    }
    double own = p->value * p->tolerance / 3.0;
    if (p->kind == PASSIVE_PULL_DOWN) return none();
    if (p->kind == PASSIVE_PULL_UP) {
        if (deviation) *deviation = own;
        return p->value;
    }
    // A series resistor adds what lies beyond its far side; a loop of resistors comes back
    // here and answers none.
    if (p->visiting) return none();
    // Input -1 and output 2 lie on one net, so the far side for either is -2, and the reverse.
    int far = (pin == -1 || pin == 2) ? -2 : -1;
    Element* c = connection_at(e, far);
    if (!c) return none();
    p->visiting = 1;
    double beyond_deviation = -1.0;
    double beyond = c->cls->pin_resistance(c, e->peer_pin[elem_pin_index(e, far)], &beyond_deviation);
    p->visiting = 0;
    if (beyond < 0.0) return none();
    // Deviations combine as a root sum of squares. Example: 1 k (own deviation 10) in series with
    // a 10 k pull-up (100) gives 11000 with deviation about 100.5.
    if (deviation) *deviation = std::sqrt(own * own + beyond_deviation * beyond_deviation);
    return p->value + beyond;
}

// ---- CAPACITOR ----

void capacitor_initial_evaluation(Element* e) {
    // Unlike the resistor, the first side with a reference decides the kind, and the outputs are
    // only released to Z.
    Passive* p = as_passive(e);
    p->kind = PASSIVE_SERIES;
    for (int side : {-1, -2}) {
        Reference r = reference_of(e, side);
        if (r == Reference::Up || r == Reference::Down) {
            p->kind = r == Reference::Up ? PASSIVE_PULL_UP : PASSIVE_PULL_DOWN;
            break;
        }
    }
    p->settled = 1;
    e->cls->drive_output(e, 1, LEVEL_Z);
    e->cls->drive_output(e, 2, LEVEL_Z);
}

void capacitor_evaluate(Element* e) {
    Passive* p = as_passive(e);
    int pin = sim_run().current_pin;
    // A series capacitor passes an arriving level to the opposite output at once, with no added
    // delay or deviation, keeping the signal's variance.
    if (p->kind != PASSIVE_SERIES || (pin != -1 && pin != -2)) return;
    SignalProcess* arriving = elem_newest(e, pin);
    if (!arriving) return;
    int level = sig_level(arriving);
    if (level == elem_pin_level_with_z(e, -pin)) return;
    tim_drive_connection(e, -pin, level, arriving->variance, 0.0, 0.0, TIM_NO_CORRELATION);
}

// The capacitance in picofarads becomes the load, truncated (47.9 gives 47). Zero, negative or NaN
// values give 0, and huge ones are clamped to INT32_MAX.
int32_t capacitor_input_load(Element* e, int) {
    double c = as_passive(e)->value;
    if (!(c > 0.0)) return 0;
    return c >= 2147483647.0 ? INT32_MAX : static_cast<int32_t>(c);
}

// The load factor is the relative tolerance, e.g. 0.05 for 5 %.
double capacitor_load_factor(Element* e, int) { return as_passive(e)->tolerance; }

Passive* new_passive() {
    Passive* p = mem_new<Passive>();
    if (!p) sim_error_procedure("Not enough memory. Cannot proceed.");
    elem_init_base(p);
    // Race checks are switched on for every resistor and capacitor.
    p->race_check = 1;
    return p;
}

}  // namespace

bool passive_parse_value(const std::string& text, PassiveUnits units, double* value) {
    size_t at = 0;
    bool negative = false;
    // The sign is taken here, so num_scan_real only sees the unsigned number; it is applied after
    // scaling.
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    int digits = 0;
    size_t taken = num_scan_real(text.data() + at, text.size() - at, &digits);
    // Fails when no digit follows, which also covers the empty text; *value is written only on
    // success.
    if (digits == 0) return false;
    double v = std::strtod(text.substr(at, taken).c_str(), nullptr);
    at += taken;
    if (units == PASSIVE_WITH_UNITS && at < text.size()) {
        char unit = text[at];
        // Only an uppercase M means mega; a lowercase m is ignored like any other trailing text.
        // "4.7K" gives 4700.
        if (unit == 'K' || unit == 'k') v *= 1.0e3;
        if (unit == 'M') v *= 1.0e6;
    }
    if (negative) v = -v;
    if (!std::isfinite(v)) return false;
    *value = v;
    return true;
}

Element* resistor_new() {
    Passive* p = new_passive();
    // The shared class descriptor is filled only once, on the first element built, when its
    // evaluate slot is still empty.
    if (!p->cls->evaluate) {
        ClassDescriptor* c = p->cls;
        c->evaluate = resistor_evaluate;
        c->initial_evaluation = resistor_initial_evaluation;
        c->pin_kind = pin_kind_weak;
        c->input_load = input_load_0;
        c->delay_mean = resistor_delay_mean;
        c->delay_deviation = resistor_delay_deviation;
        c->pin_resistance = resistor_pin_resistance;
        c->read_user_parameters = read_user_parameters;
    }
    return p;
}

Element* capacitor_new() {
    Passive* p = new_passive();
    if (!p->cls->evaluate) {
        ClassDescriptor* c = p->cls;
        c->evaluate = capacitor_evaluate;
        c->initial_evaluation = capacitor_initial_evaluation;
        c->pin_kind = pin_kind_weak;
        c->input_load = capacitor_input_load;
        c->load_factor = capacitor_load_factor;
        c->read_user_parameters = read_user_parameters;
    }
    return p;
}
