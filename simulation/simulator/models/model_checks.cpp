// Timing-check titles, the timed warning and small pin services of the buffer and bit-slice
// models.
#include "simulation/simulator/models/model_checks.h"

#include "simulation/simulator/check.h"
#include "simulation/simulator/element.h"
#include "simulation/simulator/models/model_group.h"
#include "simulation/simulator/models/peripheral.h"
#include "simulation/simulator/sim_run.h"
#include "simulation/simulator/sqs.h"

// The set-up check passes `pin` and `against` to tim_check_timing in the order they are given,
// under the PERIPH_SETUP title; the result is 1 when a violation was reported.
int mc_setup(Element* e, int pin, int against) { return tim_check_timing(e, pin, against, PERIPH_SETUP); }
// Hold takes `against` first, and passes it first too, so callers must use the (against, pin)
// order and not the one set-up uses.
int mc_hold(Element* e, int against, int pin) { return tim_check_timing(e, against, pin, PERIPH_HOLD); }
// A pulse width is measured on one pin, so that pin stands at both ends of the check.
int mc_width(Element* e, int pin) { return tim_check_timing(e, pin, pin, PERIPH_PULSE); }
int mc_recovery(Element* e, int pin, int against) {
    return tim_check_timing(e, pin, against, "Recovery time violation");
}

void mc_timed_warning(Element* e, const char* head) {
    SimRun& run = sim_run();
    // The warning is counted even when nothing is printed. When warnings are off, or the run is
    // still settling, only the counter moves.
    run.counters.warnings += 1;
    if (!run.params.warnings || !elem_after_settling()) return;
    char pin[64];
    elem_pin_name(e, pin, sizeof pin, run.current_pin);
    // `head` receives the time since the run's start as its single argument, so its format must
    // hold exactly one double conversion.
    sim_message(head, sqs_now() - run.start_time);
    sim_message(" IC=%s pin= %s\n", e->instance_name ? e->instance_name : "", pin);
}

int mc_in(Element* e, int pin) { return elem_pin_level(e, pin); }
int mc_out(Element* e, int pin) { return elem_pin_level_with_z(e, pin); }

void mc_share(Element* e, int count, void (*take)(Element* ic, int32_t value), int32_t value) {
    for (int i = 0; i < count; ++i) {
        // The first IC is `e` itself. Each further IC is read from the network file by mg_next_ic,
        // which refuses an IC of another model. With a count of 0, no IC receives the value.
        Element* ic = i == 0 ? e : mg_next_ic(e);
        take(ic, value);
        ic->race_check = 1;
    }
}
