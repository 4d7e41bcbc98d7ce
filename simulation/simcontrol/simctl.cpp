// The simulation-control program's shared state and its texts.
#include "simulation/simcontrol/simctl.h"

#include "base/elog.h"
#include "platform/console.h"

// Fills the shown texts of the design, the batch fields 5 to 13 and the checkpoint;
// SC_NORMAL_START stays empty. This title holds until sc_find_programs sets it.
SimControlState::SimControlState() {
    kept_text[SC_DESIGN] = SC_UNSPEC;
    kept_text[SC_AFTER] = " <unspec>";
    kept_text[SC_DEADLINE] = " <unspec>";
    kept_text[SC_MAX_CPU] = "00  05  00";
    for (int i = SC_PRIORITY; i <= SC_BATCH_QUEUE; ++i) kept_text[static_cast<size_t>(i)] = SC_UNSPEC;
    kept_text[SC_CHECKPOINT] = "NO";
    title = std::string("simcontrol ") + SC_VERSION;
}

// A function-local static, built on the first call; every part shares this one object.
SimControlState& simctl_state() {
    static SimControlState s;
    return s;
}

// The hooks are reset too, so texts go to the console and the error log again.
void simctl_reset() { simctl_state() = SimControlState{}; }

void simctl_show(const std::string& text) {
    const SimControlHooks& h = simctl_state().hooks;
    if (h.show)
        h.show(text.c_str());
    else
        plat_console_puts(text.c_str());
}

void simctl_report(const std::string& text) {
    const SimControlHooks& h = simctl_state().hooks;
    if (h.report)
        h.report(text.c_str());
    else
        elog_write(text.c_str());
}

// A fatal hook takes the place of both the bell and the console.
void simctl_fatal(const std::string& text) {
    const SimControlHooks& h = simctl_state().hooks;
    if (h.fatal) {
        h.fatal(text.c_str());
        return;
    }
    plat_console_bell();
    plat_console_puts(text.c_str());
}

void simctl_begin() {
    if (simctl_state().hooks.begin) simctl_state().hooks.begin();
}
