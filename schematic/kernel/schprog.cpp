// The schematic editor's program-wide state and the page geometry exchange.
#include "schematic/kernel/schprog.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "base/text.h"
#include "schematic/kernel/sdb.h"

namespace {

SchProgram g_program;

// Colour indexes of the table's entries before a device file changes them.
const int16_t kDefaultColours[] = {
    1,    // drawing
    6,    // format
    3,    // connection
    5,    // page text
    8,    // grid
    0,    // background
    1,    // menu text
    5,    // menu mark
    2,    // busy
    12,   // help box
    12,   // panel
    1,    // panel text
    3,    // yes
    2,    // no
};

struct ProgramInit {
    ProgramInit() { sch_program_reset(); }
} g_program_init;

}  // namespace

SchProgram& sch_program() { return g_program; }

void sch_program_reset() {
    g_program = SchProgram{};
    text_copy(g_program.instance, sizeof g_program.instance, "1");
    text_copy(g_program.design, sizeof g_program.design, LIB_UNSPEC);
    text_copy(g_program.handover, sizeof g_program.handover, "def1.tmp");
    g_program.design_state = SCH_DESIGN_NEW;
    g_program.quit = SCH_QUIT_RUN;
    g_program.pan_by_key = true;
    g_program.terminal.window_factor = 1.0;
    for (size_t i = 0; i < sizeof kDefaultColours / sizeof kDefaultColours[0]; ++i)
        g_program.terminal.colours[i] = kDefaultColours[i];
}

void sch_mark_modified() { g_program.design_state = SCH_DESIGN_MODIFIED; }

void sch_page_to_world(double row, double column, double* wx, double* wy) {
    *wx = column;
    *wy = row;
}

void sch_world_to_page(double wx, double wy, double* row, double* column) {
    *row = wy;
    *column = wx;
}

void sch_placement_point(const Placement* p, double row, double column, double* out_row, double* out_column) {
    double scale = p->scale > 0 ? p->scale : 1.0;
    if ((p->flags & 1) && p->part && p->part->symbol) column = std::abs(p->part->symbol->width) - column;
    double dx = column * scale, dy = row * scale;   // across and up, as the page view shows them
    switch (((p->orientation % 360) + 360) % 360 / 90) {
    case 1: std::swap(dx, dy), dx = -dx; break;
    case 2: dx = -dx, dy = -dy; break;
    case 3: std::swap(dx, dy), dy = -dy; break;
    default: break;
    }
    *out_row = p->grid_x + dy;
    *out_column = p->grid_y + dx;
}
