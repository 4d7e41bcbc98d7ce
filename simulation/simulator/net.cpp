// Nets: the single-driver, wired and plain connection families and their resolution.
#include "simulation/simulator/net.h"

#include <cstring>
#include <new>

#include "base/mem.h"
#include "simulation/common/netnames.h"
#include "simulation/simulator/delay.h"
#include "simulation/simulator/ic.h"
#include "simulation/simulator/sim_error.h"
#include "simulation/simulator/sim_run.h"
#include "simulation/simulator/sqs.h"
#include "simulation/simulator/transition.h"

namespace {

const char kLevelChars[] = "01XZ";

// A net with room for its strength table behind it, in one block, so that it is released
// with the element.
NetElement* allocate_net() {
    SimRun& run = sim_run();
    size_t drivers = run.build_inputs > 0 ? static_cast<size_t>(run.build_inputs) : 0;
    void* block = mem_alloc_zeroed(sizeof(NetElement) + drivers + 1);
    if (!block) sim_error_procedure("Not enough memory. Cannot proceed.");
    auto* n = ::new (block) NetElement();
    n->strength = reinterpret_cast<uint8_t*>(n + 1);
    return n;
}

bool is_cmos_model(const char* model) {
    size_t n = model ? std::strlen(model) : 0;
    return n >= 4 && std::strcmp(model + n - 4, "CMOS") == 0;
}

// The level of a pin with Z kept; pin 0 too.
int slot_level(Element* e, int pin) { return elem_pin_level_with_z(e, pin); }

SignalProcess* slot_newest(Element* e, int pin) {
    return elem_has_slot(e, pin) ? e->newest[elem_pin_index(e, pin)] : nullptr;
}

NetElement* as_net(Element* e);

// The level that net n sends: a level placed on its pin 0 wins over the computed one. A
// supply net sends nothing but that level, so what its drivers do before it has come is
// not passed on either: kNothing then. (The evaluations of the nets call it with their own
// element, a NetElement: pin 0 is always a slot of it.)
constexpr int kNothing = -1;
int sent_level(const NetElement* n, int level) {
    if (const SignalProcess* forced = n->newest[elem_pin_index(n, 0)]) return sig_level(forced);
    return n->net_supply ? kNothing : level;
}

// Sends a level to the receivers through pin 1 unless the net has it already.
void send(NetElement* n, int level) {
    level = sent_level(n, level);
    if (level == kNothing || level == slot_level(n, 1)) return;
    n->cls->drive_output(n, 1, level);
}

void single_evaluate(Element* e) {
    int level = slot_level(e, sim_run().current_pin);
    if (level == LEVEL_Z && e->net_cmos) return;
    send(static_cast<NetElement*>(e), level);
}

char level_char(int level) { return level >= 0 && level <= 3 ? kLevelChars[level] : 'X'; }

// Two drivers of equal strength disagree: every driver of the net is listed (after
// settling, when reports are written), and an error is counted.
void report_drivers(Element* e) {
    SimRun& run = sim_run();
    if (!(run.start_time > 0.0 && sqs_now() > run.start_time)) return;
    run.counters.errors += 1;
    sim_message("*** Error *** %s has too many active drivers at time:", e->instance_name ? e->instance_name : "");
    sim_message("%1.2f\n%24s%13s%7s%8s\n", sqs_now() - run.start_time, "Level", "Type", "Due to: IC", "");
    for (int pin = -1; pin >= -e->inputs; --pin) {
        int index = elem_pin_index(e, pin);
        Element* ic = e->peer_element[index];
        char name[64];
        if (ic) {
            elem_pin_name(ic, name, sizeof name, e->peer_pin[index]);
        } else {
            elem_default_pin_name(e, name, sizeof name, pin);
        }
        sim_message("%21s", pin == run.current_pin ? "--->" : "");
        sim_message(" %-11s%-9s%-7s%c\n", name, ic && ic->type_name ? ic->type_name : "",
                    ic && ic->instance_name ? ic->instance_name : "", level_char(slot_level(e, pin)));
    }
}

void wired_evaluate(Element* e) {
    auto* n = static_cast<NetElement*>(e);
    int level = LEVEL_Z;
    if (e->inputs == 1) {
        level = slot_level(e, -1);
    } else {
        int strongest = 0;
        bool reported = false;
        for (int pin = -1; pin >= -e->inputs; --pin) {
            int index = elem_pin_index(e, pin);
            int v = (!e->peer_element[index] && n->has_drivers) ? LEVEL_Z : slot_level(e, pin);
            if (v == LEVEL_Z) continue;
            int st = n->strength[-pin];
            if (st >= 3) {
                level = v;
                break;
            }
            if (st > strongest) {
                level = v;
                strongest = st;
            } else if (st == strongest) {
                if (st == 2 && !reported && (n->driver_type == 0 || n->driver_type == 2) && level != LEVEL_Z &&
                    (level == LEVEL_X || v == LEVEL_X || level != v)) {
                    report_drivers(e);
                    reported = true;
                }
                level = net_resolve(level, v, n->driver_type);
            }
        }
    }
    if (level == LEVEL_Z && e->net_cmos) return;
    send(n, level);
}

int wired_setup(Element* e, int type) {
    auto* n = static_cast<NetElement*>(e);
    n->driver_type = static_cast<uint8_t>(type >= 0 && type <= 3 ? type : 0);
    for (int pin = -1; pin >= -e->inputs; --pin) {
        int index = elem_pin_index(e, pin);
        Element* ic = e->peer_element[index];
        if (!ic) continue;
        int32_t kind = ic->cls->pin_kind(ic, e->peer_pin[index]);
        n->strength[-pin] = static_cast<uint8_t>(kind < 0 ? 0 : kind > 3 ? 3 : kind);
    }
    n->has_drivers = 1;
    return type;
}

void plain_evaluate(Element* e) {
    int level = slot_level(e, sim_run().current_pin);
    if (level == LEVEL_Z && e->net_cmos) return;
    level = sent_level(static_cast<NetElement*>(e), level);
    if (level == kNothing || level == slot_level(e, 1)) return;
    for (int q = 1; q <= e->outputs; ++q) e->cls->drive_output(e, q, level);
}

double plain_load_delay(Element* e, double mean, int, int) {
    e->load_delay_term = 0.0f;
    return mean != 0.0 ? static_cast<double>(static_cast<float>(mean)) : sim_run().params.connection_delay;
}

// A plain net without a component type has every delay from the connection delay.
double plain_delay_mean(Element* e, int pin, int from, int to, int trigger, int trigger_level) {
    if (e->component_type) return ic_delay_mean(e, pin, from, to, trigger, trigger_level);
    tim_set_last_row_column(0, 0);
    return e->cls->load_delay(e, 0.0, pin, tim_transition_kind(from, to));
}

NetElement* as_net(Element* e) {
    if (!e || !e->cls) return nullptr;
    auto* evaluate = e->cls->evaluate;
    bool net = evaluate == single_evaluate || evaluate == wired_evaluate || evaluate == plain_evaluate;
    return net ? static_cast<NetElement*>(e) : nullptr;
}

void connection_drive(Element* e, int pin, int level) {
    if (pin < 1 || !elem_has_pin(e, pin)) return;
    SimRun& run = sim_run();
    SignalProcess* arriving = slot_newest(e, run.current_pin);
    double variance = arriving ? arriving->variance : 0.0;
    int from = slot_level(e, pin);
    auto* delay_mean = e->cls->delay_mean;
    double mean;
    if (delay_mean == elem_default_delay_mean) {
        mean = sim_default_delay(e->number);
    } else {
        mean = delay_mean(e, pin, from, level, run.current_pin, arriving ? sig_level(arriving) : LEVEL_X);
    }
    tim_drive_connection(e, pin, level, variance, 0.0, mean, TIM_NO_CORRELATION);
}

double connection_resistance(Element* e, int pin, double* deviation) {
    if (deviation) *deviation = -1.0;
    NetElement* n = as_net(e);
    if (!n || n->visiting) return -1.0;
    // A supply: its level placed on pin 0, or (before that level has come) its name. A
    // wired net has net code 3 as well, but no such level.
    SignalProcess* held = slot_newest(e, 0);
    int supply = held ? sig_level(held) : sim_supply_level(e->instance_name ? e->instance_name : "");
    if (held || supply >= 0) {
        if (supply != LEVEL_HIGH) return -1.0;
        if (deviation) *deviation = 0.0;
        return 0.0;
    }
    // A loop of resistors would come back here: it answers none.
    n->visiting = 1;
    double result = -1.0;
    for (int q = -e->inputs; q <= e->outputs && result < 0.0; ++q) {
        int index = elem_pin_index(e, q);
        Element* other = e->peer_element[index];
        if (q == 0 || q == pin || !other || !other->cls->pin_resistance) continue;
        double d = -1.0;
        double r = other->cls->pin_resistance(other, e->peer_pin[index], &d);
        if (r >= 0.0) {
            result = r;
            if (deviation) *deviation = d;
        }
    }
    n->visiting = 0;
    return result;
}

}  // namespace

int net_resolve(int so_far, int driver, int driver_type) {
    if (so_far > 3) so_far = LEVEL_X;
    if (driver > 3) driver = LEVEL_X;
    if (so_far == LEVEL_Z) return driver;
    if (driver == LEVEL_Z) return so_far;
    if (so_far == driver) return so_far;
    // A conflict: 0 against 1, or either X.
    bool has_low = so_far == LEVEL_LOW || driver == LEVEL_LOW;
    bool has_high = so_far == LEVEL_HIGH || driver == LEVEL_HIGH;
    if (driver_type == 1 && has_low) return LEVEL_LOW;
    if (driver_type == 3 && has_high) return LEVEL_HIGH;
    return LEVEL_X;
}

int net_level_without(Element* c, Element* excluded) {
    if (!c) return LEVEL_X;
    if (SignalProcess* forced = slot_newest(c, 0)) return sig_level(forced);
    int level = LEVEL_Z;
    int strongest = 0;
    for (int pin = -1; pin >= -c->inputs; --pin) {
        int index = elem_pin_index(c, pin);
        Element* driver = c->peer_element[index];
        if (!driver || driver == excluded) continue;
        int v = slot_level(c, pin);
        if (v == LEVEL_Z) continue;
        int32_t st = driver->cls->pin_kind(driver, c->peer_pin[index]);
        if (st >= 3) return v;
        if (st > strongest) {
            level = v;
            strongest = static_cast<int>(st);
        } else if (st == strongest) {
            level = net_resolve(level, v, 0);
        }
    }
    return level;
}

Element* net_new_single() {
    NetElement* n = allocate_net();
    elem_init_base(n);
    if (!n->cls->evaluate) n->cls->evaluate = single_evaluate;
    n->net_code = 1;
    n->net_cmos = is_cmos_model(sim_run().build_model) ? 1 : 0;
    return n;
}

Element* net_new_wired() {
    NetElement* n = allocate_net();
    elem_init_base(n);
    if (!n->cls->evaluate) {
        n->cls->evaluate = wired_evaluate;
        n->cls->set_driver_type = wired_setup;
    }
    n->net_code = 3;
    n->net_cmos = is_cmos_model(sim_run().build_model) ? 1 : 0;
    return n;
}

Element* net_new_plain() {
    NetElement* n = allocate_net();
    ic_init_class(n);
    if (n->cls->evaluate != plain_evaluate) {
        n->cls->evaluate = plain_evaluate;
        n->cls->load_delay = plain_load_delay;
        n->cls->delay_mean = plain_delay_mean;
    }
    n->net_code = 0;
    n->net_cmos = is_cmos_model(sim_run().build_model) ? 1 : 0;
    n->race_check = 1;
    return n;
}

void net_mark_supply(Element* c) {
    c->net_code = 3;
    if (as_net(c)) c->net_supply = 1;   // a supply net sends only the level of its pin 0
}

void net_install_hooks() {
    SimHooks& h = sim_run().hooks;
    h.connection_drive = connection_drive;
    h.connection_resistance = connection_resistance;
}
