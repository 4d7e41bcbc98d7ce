// The command table of the result analysis and the commands of this part of it.
#include "simulation/simresult/rescommands.h"

#include <cstdlib>

#include "base/text.h"
#include "graphics/editor/menu.h"
#include "graphics/gk.h"
#include "simulation/simresult/resdialog.h"
#include "simulation/simresult/resload.h"
#include "simulation/simresult/restrace.h"

namespace {

struct PendingPick {
    bool pending = false;
    double x = 0, y = 0;
};
PendingPick g_pick;

}  // namespace

ResHandler res_command_handler(int code) {
    if (code == RES_CODE_QUIT) return res_quit;
    if (code > RES_CODE_QUIT && code <= RES_MENU_LISTS) return resmenu_open_list;
    switch (code) {
    case 103: return res_trace_event;
    default: return res_not_available;
    }
}

void res_not_available() {
    gk_bell(1);
    res_show(menu_not_available_message(resmenu_label(res_menu().current_item).c_str()).c_str());
}

bool res_event_trace(int32_t record) {
    ResultAnalysis& a = res_analysis();
    if (!a.loaded) return false;
    std::string text = restrace_text(a.file, a.run, a.net, record);
    if (text.empty()) return false;
    res_show(text.c_str());
    return true;
}

// Until transitions are picked in the timing diagram, the record of the transition to trace
// is typed.
void res_trace_event() {
    for (;;) {
        std::string answer = res_ask("Record number = ");
        if (answer.empty()) {
            res_show("No action......select new command.\n");
            return;
        }
        if (!text_is_number(answer.c_str(), true)) {
            res_show("It must be an integer!\n");
            continue;
        }
        double n = std::strtod(answer.c_str(), nullptr);
        if (!(n >= 1 && n <= INT32_MAX) || !res_event_trace(static_cast<int32_t>(n))) gk_bell(1);
    }
}

void res_pass_pick(double x, double y) { g_pick = PendingPick{true, x, y}; }

bool res_take_pick(double* x, double* y) {
    if (!g_pick.pending) return false;
    *x = g_pick.x;
    *y = g_pick.y;
    g_pick.pending = false;
    return true;
}
