// The command table of the result analysis.
#include "simulation/simresult/rescommands.h"

#include "simulation/simresult/rescover.h"
#include "simulation/simresult/resdialog.h"
#include "simulation/simresult/resexport.h"
#include "simulation/simresult/resload.h"
#include "simulation/simresult/resmeasure.h"
#include "simulation/simresult/ressave.h"
#include "simulation/simresult/resselect.h"
#include "simulation/simresult/restpfile.h"
#include "simulation/simresult/restrace.h"
#include "simulation/simresult/resview.h"

namespace {

// Holds at most one pick: a second res_pass_pick before a take overwrites the first.
struct PendingPick {
    bool pending = false;
    double x = 0, y = 0;
};
PendingPick g_pick;

struct Command {
    int code;
    ResHandler handler;
};

// Searched in order; a code not listed, such as 204 or 503, finds no handler.
const Command kCommands[] = {
    {101, res_show_time},        {102, res_measure_time},      {103, res_trace_event},
    {104, res_show_distribution}, {201, res_insert_signal},    {202, res_insert_bus},
    {203, res_delete_signal},    {205, res_swap_signal},       {301, res_redraw_screen},
    {302, res_zoom},             {303, res_pan},               {304, res_diagram_bottom},
    {401, res_time_margin},      {402, res_fault_coverage},    {501, res_save_diagram},
    {502, res_make_stimuli},     {504, res_store_testpoints},  {505, res_read_testpoints},
};

}  // namespace

// RES_CODE_QUIT is checked first, then every code above it up to RES_MENU_LISTS opens a list; only
// then is the table searched. Any other code gives null.
ResHandler res_command_handler(int code) {
    if (code == RES_CODE_QUIT) return res_quit;
    if (code > RES_CODE_QUIT && code <= RES_MENU_LISTS) return resmenu_open_list;
    for (const Command& c : kCommands)
        if (c.code == code) return c.handler;
    return nullptr;
}

// False, with nothing shown, when no result is loaded or the trace text for the record is empty.
bool res_event_trace(int32_t record) {
    ResultAnalysis& a = res_analysis();
    if (!a.loaded) return false;
    std::string text = restrace_text(a.file, a.run, a.net, record);
    if (text.empty()) return false;
    res_show(text.c_str());
    return true;
}

void res_pass_pick(double x, double y) { g_pick = PendingPick{true, x, y}; }

// Clears the flag, so each pick is taken once; with none pending x and y are left untouched.
bool res_take_pick(double* x, double* y) {
    if (!g_pick.pending) return false;
    *x = g_pick.x;
    *y = g_pick.y;
    g_pick.pending = false;
    return true;
}
