// The simulation-control program's shared state and its texts.
#include "simulation/simcontrol/simctl.h"

#include "base/elog.h"
#include "platform/console.h"

SimControlState& simctl_state() {
    static SimControlState s;
    return s;
}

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

void simctl_fatal(const std::string& text) {
    const SimControlHooks& h = simctl_state().hooks;
    if (h.fatal) {
        h.fatal(text.c_str());
        return;
    }
    plat_console_bell();
    plat_console_puts(text.c_str());
}
