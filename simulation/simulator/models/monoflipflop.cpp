// MONOFLIPFLOP: the monostable units, their pulse from the wired resistor and capacitor, the
// trigger and clear conditions and the pulse standing in for a negative delay.
#include "simulation/simulator/models/monoflipflop.h"

#include <cmath>

#include "base/mem.h"
#include "simulation/simulator/check.h"
#include "simulation/simulator/component_type.h"
#include "simulation/simulator/delay.h"
#include "simulation/simulator/ic.h"
#include "simulation/simulator/models/flipflop_engine.h"
#include "simulation/simulator/models/logic_array.h"
#include "simulation/simulator/models/model_group.h"
#include "simulation/simulator/race.h"
#include "simulation/simulator/signal_process.h"
#include "simulation/simulator/transition.h"
#include "simulation/simulator/sim_error.h"
#include "simulation/simulator/sim_run.h"

namespace {

// X is shorthand for the undefined level, used for conditions, last conditions and forced outputs.
constexpr uint8_t X = LEVEL_X;
// The value of a state word's low four bits while a pulse is in progress.
constexpr int32_t RUNNING = 1;

const char* const kPulse = "Pulse width violation";
const char* const kRecovery = "Recovery time violation";

// Bit 0 of the mode says whether the units have a clear input; the value as a whole decides
// retriggering.
bool has_clear(const MonoFunction* f) { return (f->mode & 1) != 0; }

// Fields are read strictly in the group's order. K1 and K3 are divided by 1000 as they are read,
// so a K1 written as 700 is stored as 0.7 and used as such in the pulse length.
MonoFunction* read_function(const Element* e) {
    auto* f = sim_run_blocks<MonoFunction>(1);
    f->units = static_cast<int16_t>(mg_integer(e, "units", 1, 255));
    f->vector_size = static_cast<int16_t>(mg_integer(e, "vector size", 1, 32767));
    f->array = la_read_block(e);
    f->mode = static_cast<int16_t>(mg_integer(e, "unit mode", 0, 255));
    f->ri = mg_real(e, "internal resistance");
    f->tr = mg_real(e, "resistance tolerance");
    f->ci = mg_real(e, "internal capacitance");
    f->tc = mg_real(e, "capacitance tolerance");
    f->k1 = static_cast<float>(mg_real(e, "K1") / 1000.0);
    f->k2 = mg_real(e, "K2");
    f->k3 = static_cast<float>(mg_real(e, "K3") / 1000.0);
    f->k4 = mg_real(e, "K4");
    const LogicArray* la = f->array;
    // The array reads the trigger inputs, the clear input and the two outputs: a unit has
    // as many input pins, the last two being its resistor and capacitor pins.
    f->unit_inputs = la->inputs[0];
    int logic = f->unit_inputs - 2;
    int conditions = has_clear(f) ? 2 : 1;
    // A unit needs at least one trigger input, plus one more for the clear when the mode is odd.
    // So unit_inputs must be at least 3, or 4 with a clear.
    if (logic < conditions) {
        mg_refuse(e, "MONOFLIPFLOP: array 1 has %d inputs, a unit needs at least %d", f->unit_inputs, conditions + 2);
    }
    // The last array must deliver the trigger condition, and the clear condition as well when
    // there is a clear.
    if (la->outputs[la->arrays - 1] < conditions) {
        mg_refuse(e, "MONOFLIPFLOP: the last array gives %d conditions, the units need %d", la->outputs[la->arrays - 1],
                  conditions);
    }
    // The work vector must hold every array input and the conditions computed from them.
    if (f->vector_size < f->unit_inputs + conditions) {
        mg_refuse(e, "MONOFLIPFLOP: vector size %d is less than %d inputs and %d conditions", f->vector_size,
                  f->unit_inputs, conditions);
    }
    // For example, 51 units of 5 pins is exactly 255 and is accepted, while 64 units of 4 pins is
    // 256 and is refused.
    if (f->units * f->unit_inputs > 255) mg_refuse(e, "MONOFLIPFLOP: more than 255 input pins");
    return f;
}

// The function record is shared by every IC of the entry. Each IC gets its own per-unit pulse,
// last conditions and two state words and load terms per unit, one for each output.
void give_state(MonoFlipFlop* m, MonoFunction* f) {
    m->function = f;
    m->pulse = sim_run_blocks<MonoPulse>(static_cast<size_t>(f->units));
    m->state = sim_run_blocks<int32_t>(2 * static_cast<size_t>(f->units));
    m->trigger_was = sim_run_blocks<uint8_t>(static_cast<size_t>(f->units));
    m->clear_was = sim_run_blocks<uint8_t>(static_cast<size_t>(f->units));
    m->load_term = sim_run_blocks<double>(2 * static_cast<size_t>(f->units));
    m->race_check = 1;
}

// Only the first IC of an entry reads the group. The others are fetched with mg_next_ic, checked
// against the same pin counts and given fresh state over the same function.
void read_model_parameters(Element* e, int count) {
    MonoFunction* f = read_function(e);
    mg_check_pins(e, f->units * f->unit_inputs, 2 * f->units);
    give_state(static_cast<MonoFlipFlop*>(e), f);
    for (int i = 1; i < count; ++i) {
        auto* other = static_cast<MonoFlipFlop*>(mg_next_ic(e));
        mg_check_pins(other, f->units * f->unit_inputs, 2 * f->units);
        give_state(other, f);
    }
}

MonoFlipFlop* checked(Element* e) {
    auto* m = static_cast<MonoFlipFlop*>(e);
    // Evaluating an IC whose group was never read stops the run, since every other step depends on
    // the function.
    if (!m->function) sim_error_procedure("TVK626  MONOFLIPFLOP without its model group");
    return m;
}

// Inputs are negative. With unit_inputs 5, unit 1 owns -6..-10: -6, -7 and -8 for logic, -9 for
// the resistor and -10 for the capacitor.
int first_pin(const MonoFunction* f, int unit) { return -(unit * f->unit_inputs + 1); }
int resistor_pin(const MonoFunction* f, int unit) { return first_pin(f, unit) - (f->unit_inputs - 2); }
int capacitor_pin(const MonoFunction* f, int unit) { return resistor_pin(f, unit) - 1; }

// The timing resistance of a unit and its deviation; negative when there is none.
double timing_resistance(Element* e, const MonoFunction* f, int unit, double* deviation) {
    // The resistance comes from the class of the element wired to the resistor pin. It stays at -1
    // when nothing is wired or that class has no pin_resistance, and b stays -1 unless the peer
    // reports a deviation.
    int index = elem_pin_index(e, resistor_pin(f, unit));
    Element* wired = e->peer_element[index];
    double b = -1.0;
    double r = -1.0;
    if (wired && wired->cls->pin_resistance) r = wired->cls->pin_resistance(wired, e->peer_pin[index], &b);
    double ri = f->ri;
    // The internal resistance's relative tolerance is divided by 3 to give its deviation; the
    // deviation is 0 when there is no internal resistance.
    double a = ri > 0.0 ? ri * f->tr / 3.0 : 0.0;
    if (r < 0.0) {
        // Nothing wired: the internal resistance alone, and no wired deviation.
        *deviation = std::fabs(a);
        return ri;
    }
    // A negative deviation from the wired part counts as none. The two deviations then combine as
    // a root sum of squares, and a positive internal resistance adds in series. For example, r =
    // 10000, b = 300 and ri = 0 give 10000 with deviation 300.
    if (b < 0.0) b = 0.0;
    *deviation = std::sqrt(a * a + b * b);
    return ri > 0.0 ? r + ri : r;
}

double timing_capacitance(Element* e, const MonoFunction* f, int unit, double* deviation) {
    Element* wired = e->peer_element[elem_pin_index(e, capacitor_pin(f, unit))];
    // The capacitance is the load of whatever is wired to the capacitor pin, or 0, plus the
    // internal capacitance. Each deviation is its tolerance over 3, and they combine as a root sum
    // of squares.
    double load = wired ? static_cast<double>(wired->total_load) : 0.0;
    double spread = wired ? static_cast<double>(wired->load_spread) : 0.0;
    double a = load * spread / 3.0;
    double b = static_cast<double>(f->ci) * f->tc / 3.0;
    *deviation = std::sqrt(a * a + b * b);
    return load + f->ci;
}

// Pulses are computed once per unit from the wiring at start-up; later changes to the wiring are
// not reflected. Last conditions start at X, so a trigger already at 1 on the first evaluation
// does not fire: only a change from 0 to 1 does.
void initial_evaluation(Element* e) {
    MonoFlipFlop* m = checked(e);
    const MonoFunction* f = m->function;
    for (int u = 0; u < f->units; ++u) {
        double sr = 0.0, sc = 0.0;
        double r = timing_resistance(e, f, u, &sr);
        double c = timing_capacitance(e, f, u, &sc);
        m->pulse[u] = mono_pulse(r, sr, c, sc, f->k1, f->k2);
        m->state[2 * u] = m->state[2 * u + 1] = 0;
        m->trigger_was[u] = m->clear_was[u] = X;
        // A monostable comes up at rest, at once: the table's delays (and the pulse standing
        // in for a negative one) belong to triggers and clears.
        if (e->peer_element[elem_pin_index(e, 2 * u + 1)]) {
            tim_drive_connection(e, 2 * u + 1, LEVEL_LOW, 0.0, 0.0, 0.0, TIM_NO_CORRELATION);
        }
        if (e->peer_element[elem_pin_index(e, 2 * u + 2)]) {
            tim_drive_connection(e, 2 * u + 2, LEVEL_HIGH, 0.0, 0.0, 0.0, TIM_NO_CORRELATION);
        }
    }
}

// True when the pin's newest signal process is still to take place.
bool pending(Element* e, int pin) {
    SignalProcess* s = elem_newest(e, pin);
    return s && tim_is_pending(s);
}

// A pulse runs from its trigger until its end has taken place.
bool running(MonoFlipFlop* m, int unit) {
    // The end that fire schedules on Q keeps Q pending while the pulse runs. Once that fall has
    // taken place, the pulse is over even though the word still holds RUNNING.
    return (m->state[2 * unit] & 15) == RUNNING && pending(m, 2 * unit + 1);
}

// Takes back the pending pulse ends of a unit's outputs (the true output's fall to 0, the
// inverted output's rise to 1).
void cancel_pulse_end(Element* e, int unit) {
    // Only a pending Q fall and a pending QN rise are taken back. A pending start, with Q going
    // high, is left to happen.
    for (int k = 0; k < 2; ++k) {
        int pin = 2 * unit + 1 + k;
        SignalProcess* s = elem_newest(e, pin);
        if (s && tim_is_pending(s) && sig_level(s) == (k == 0 ? LEVEL_LOW : LEVEL_HIGH)) tim_cancel_output(e, pin);
    }
}

// Drives go through the class's drive_output, so every output delay passes through load_delay
// below.
void drive_both(Element* e, int unit, int q, int qn) {
    e->cls->drive_output(e, 2 * unit + 1, q);
    e->cls->drive_output(e, 2 * unit + 2, qn);
}

// Starts (or restarts) the pulse: the outputs leave rest, and their way back, whose delay
// the table gives as negative (the pulse), is scheduled at once.
void fire(Element* e, int unit) {
    // The rise and the fall are both scheduled here. The fall's negative table delay is turned
    // into the pulse length by load_delay, so the end is in place as soon as the pulse starts.
    drive_both(e, unit, LEVEL_HIGH, LEVEL_LOW);
    drive_both(e, unit, LEVEL_LOW, LEVEL_HIGH);
}

// A state word is the input number times 16 plus the running bit. For example, pin -7 while
// running gives 7 × 16 + 1 = 113; recorded(113) is 7 and the low bits are 1.
int recorded(int32_t word) { return word / 16; }
int32_t word_of(int pin, int32_t running_bit) { return (-pin) * 16 + running_bit; }

void evaluate(Element* e) {
    MonoFlipFlop* m = checked(e);
    const MonoFunction* f = m->function;
    const int pin = sim_run().current_pin;
    // Outputs, whose pin numbers are positive, and numbers beyond the last unit's inputs cause no
    // reaction.
    if (pin >= 0 || pin < -f->units * f->unit_inputs) return;
    // For example, pin -8 with unit_inputs 5 gives (8 - 1) / 5 = unit 1.
    const int unit = (-pin - 1) / f->unit_inputs;
    const int first = first_pin(f, unit);
    const int logic = f->unit_inputs - 2;
    // With unit 1 first at -6 and 3 logic inputs, the lowest logic pin is -8, so pins -9 and -10
    // (resistor and capacitor) return here.
    if (pin < first - (logic - 1)) return;   // the resistor or capacitor pin
    const int q = 2 * unit + 1, qn = q + 1;
    int32_t& q_word = m->state[2 * unit];
    int32_t& qn_word = m->state[2 * unit + 1];

    // The conditions over the unit's inputs and its present outputs (a running pulse shows
    // 1 and 0, though its end is already scheduled).
    LogicArray* la = f->array;
    // The logic inputs fill the vector in order from the unit's first pin downward, and Q and QN
    // follow at positions logic and logic + 1.
    for (int i = 0; i < logic; ++i) la->work[i] = static_cast<uint8_t>(elem_pin_level(e, first - i));
    bool runs = running(m, unit);
    la->work[logic] = runs ? uint8_t{LEVEL_HIGH} : static_cast<uint8_t>(elem_pin_level(e, q));
    la->work[logic + 1] = runs ? uint8_t{LEVEL_LOW} : static_cast<uint8_t>(elem_pin_level(e, qn));
    la_evaluate(la);
    const uint8_t* out = la_last_outputs(la);
    // Any array output above the high level, X included, is treated as X.
    const uint8_t trigger = out[0] <= LEVEL_HIGH ? out[0] : X;
    // Without a clear input, the clear condition is held low, so it never blocks a trigger.
    const uint8_t clear = has_clear(f) ? (out[1] <= LEVEL_HIGH ? out[1] : X) : uint8_t{LEVEL_LOW};

    if (has_clear(f)) {
        // A clear reacts only when it rises to 1 from any other value. Outputs already at rest are
        // left untouched. Otherwise the time since the input recorded in Q's word is checked as a
        // pulse width, and a violation leaves both outputs X instead of at rest.
        if (clear == LEVEL_HIGH && m->clear_was[unit] != LEVEL_HIGH) {
            bool at_rest = !runs && elem_pin_level(e, q) == LEVEL_LOW && elem_pin_level(e, qn) == LEVEL_HIGH;
            if (!at_rest) {
                bool violated = recorded(q_word) != 0 && tim_check_timing(e, -recorded(q_word), pin, kPulse);
                cancel_pulse_end(e, unit);
                if (violated) drive_both(e, unit, X, X);
                else drive_both(e, unit, LEVEL_LOW, LEVEL_HIGH);
            }
            // The pin that started the pulse is kept but the running bit is dropped. For example,
            // 113 becomes 112.
            q_word = (q_word / 16) * 16;
            // The clearing pin is recorded in QN's word, not running, so the next trigger can
            // check recovery against it.
            qn_word = word_of(pin, 0);
        } else if (clear == X && m->clear_was[unit] != X) {
            // The warning is given only when an output is still defined; both outputs become X in
            // any case.
            if (elem_pin_level(e, q) != X || elem_pin_level(e, qn) != X) {
                ff_warn(e, FF_WARN_FLIPFLOP, "Pulse at CLEAR input to undefined", false);
            }
            cancel_pulse_end(e, unit);
            drive_both(e, unit, X, X);
            q_word = (q_word / 16) * 16;
        }
        m->clear_was[unit] = clear;
    }

    // A trigger fires only on a change from 0 to 1 while the clear condition is not 1. A change
    // from X to 1 does not fire.
    if (trigger == LEVEL_HIGH && m->trigger_was[unit] == LEVEL_LOW && clear != LEVEL_HIGH) {
        if (runs) {
            // Below mode 2 the units are not retriggerable: the pulse runs on and only a warning
            // is given.
            if (f->mode < 2) {
                ff_warn(e, FF_WARN_FLIPFLOP, "TRIGG - pulse during output pulse (not retriggerable)", false);
            } else {
                // A retrigger takes back the scheduled end and fires again, so the pulse length
                // counts from this trigger.
                cancel_pulse_end(e, unit);
                fire(e, unit);
                q_word = word_of(pin, RUNNING);
            }
        } else {
            // Outside a pulse, the time from the last recorded trigger is checked as a pulse
            // width, and with a clear, the time from the last clear is checked as recovery. Either
            // violation gives X outputs and records this pin without the running bit.
            bool violated = recorded(q_word) != 0 && tim_check_timing(e, -recorded(q_word), pin, kPulse);
            if (has_clear(f) && recorded(qn_word) != 0 && tim_check_timing(e, -recorded(qn_word), pin, kRecovery)) {
                violated = true;
            }
            if (violated) {
                drive_both(e, unit, X, X);
                q_word = word_of(pin, 0);
            } else {
                fire(e, unit);
                q_word = word_of(pin, RUNNING);
            }
        }
    } else if (trigger == X && m->trigger_was[unit] != X) {
        // A trigger turning X takes back any scheduled end and forces both outputs to X. The word
        // keeps its pin but loses its running bit.
        cancel_pulse_end(e, unit);
        drive_both(e, unit, X, X);
        q_word = (q_word / 16) * 16;
    }
    m->trigger_was[unit] = trigger;
}

double load_delay(Element* e, double mean, int pin, int kind) {
    auto* m = static_cast<MonoFlipFlop*>(e);
    // pulse_delay is reset on each call, so delay_deviation only widens the delay computed right
    // after a pulse end. Pins outside the outputs, or an IC with no group, go straight to
    // ic_load_delay.
    m->pulse_delay = 0;
    if (!m->function || pin < 1 || pin > 2 * m->function->units) return ic_load_delay(e, mean, pin, kind);
    int unit = (pin - 1) / 2;
    m->delay_unit = static_cast<int16_t>(unit);
    // The pulse runs from the trigger; while the output's own start is still on its way, the
    // end moves by what the load added to that start (not to the other output's).
    if (mean < 0.0) {
        mean = m->pulse[unit].length;
        // For example, with a pulse length of 100 and a Q start still pending whose load term is
        // 3, the end is asked for at 103.
        if (pending(e, pin)) mean += m->load_term[pin - 1];
        m->pulse_delay = 1;
    }
    double result = ic_load_delay(e, mean, pin, kind);
    // For a delay that is not a pulse, the load term is what ic_load_delay added beyond the mean
    // times the type's rising or falling factor. For example, mean 10, factor 1.2 and result 15
    // give 3. A zero mean records 0.
    if (!m->pulse_delay) {
        const ComponentType* t = e->component_type;
        double factor = t ? (tim_kind_is_rising(kind) ? t->rising_factor : t->falling_factor) : 1.0;
        m->load_term[pin - 1] = mean == 0.0 ? 0.0 : result - mean * factor;
    }
    return result;
}

double delay_deviation(Element* e, int row, int column) {
    auto* m = static_cast<MonoFlipFlop*>(e);
    // The widening uses delay_unit and pulse_delay left by the latest load_delay, so it is right
    // only when it follows the load_delay of the same delay. The pulse deviation adds as a root
    // sum of squares.
    double d = ic_delay_deviation(e, row, column);
    if (!m->pulse_delay || !m->pulse) return d;
    double p = m->pulse[m->delay_unit].deviation;
    return std::sqrt(d * d + p * p);
}

}  // namespace

MonoPulse mono_pulse(double r, double sr, double c, double sc, double k1, double k2) {
    // Without a timing resistance the pulse never ends.
    if (r < 0.0) return {MONO_ENDLESS, 0.0};
    double length = (k1 * r + k2) * c;
    // The variance is E[(k1 R + k2)²]·E[C²] minus the squared length. For example, k1 = 1, k2 = 0,
    // r = 10, sr = 1, c = 2 and sc = 0 give length 20, variance 101·4 - 400 = 4 and deviation 2.
    double variance = (k1 * k1 * (r * r + sr * sr) + 2.0 * k1 * k2 * r + k2 * k2) * (c * c + sc * sc) - length * length;
    // Rounding can leave a small negative radicand when nothing spreads.
    if (!(variance > 0.0)) variance = 0.0;
    return {length, std::sqrt(variance)};
}

Element* monoflipflop_new() {
    auto* m = mem_new<MonoFlipFlop>();
    if (!m) sim_error_procedure("Not enough memory. Cannot proceed.");
    ic_init_class(m);
    // The hooks live on the class shared by every MONOFLIPFLOP, so only the first construction
    // finds evaluate unset and installs them.
    if (m->cls->evaluate != evaluate) {
        m->cls->evaluate = evaluate;
        m->cls->initial_evaluation = initial_evaluation;
        m->cls->read_model_parameters = read_model_parameters;
        m->cls->load_delay = load_delay;
        m->cls->delay_deviation = delay_deviation;
    }
    // Null state makes checked() stop an evaluation, and makes load_delay fall back to
    // ic_load_delay, until the group has been read.
    m->function = nullptr;
    m->pulse = nullptr;
    m->state = nullptr;
    m->trigger_was = nullptr;
    m->clear_was = nullptr;
    m->delay_unit = 0;
    m->pulse_delay = 0;
    m->load_term = nullptr;
    m->race_check = 1;
    return m;
}
