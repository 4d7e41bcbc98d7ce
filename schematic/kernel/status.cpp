// The status panel and the XY monitor.
#include "schematic/kernel/status.h"

#include <cstdio>

#include "graphics/forms.h"
#include "graphics/gk.h"
#include "schematic/kernel/defaults.h"
#include "schematic/kernel/pageview.h"
#include "schematic/kernel/schprog.h"

namespace {

// Shared by every function here; it is zero until sch_status_reset copies kInitial, and the build
// and update paths test for a null entries[0].name to detect that.
SchStatusPanel g_panel;
SchXyMonitor g_xy;

// Each row is value, largest, name, labels; largest is the index of the last label, so Grid cycles
// 0..1 and Answer 0..2.
const SchStatusValue kInitial[SCH_STATUS_ENTRIES] = {
    {0, 1, "Grid", {"FINE", "COARSE", nullptr}},
    {0, 2, "Answer", {"QUE", "NO", "YES"}},
    {0, 2, "Line angle", {"ANY", "90", "45"}},
    {0, 1, "Libraries", {"OPEN", "LOCK", nullptr}},
};

// The panel in NDC (above the page, right of the dialogue window even when that shows lines of
// its full 80 characters) and its form units.
const float kViewport[4] = {0.64f, 0.646f, 0.84f, 0.706f};
// Form units: two columns of 12 by two rows of 3, one cell per entry (see the layout loop).
const float kWindow[4] = {0, 0, 24, 6};
constexpr double kTextHeight = 1.0;

// user is the entry index given to form_add_field, so a pick on a field advances that entry.
int field_callback(FormField*, intptr_t user) {
    sch_status_advance(static_cast<int>(user));
    return 1;
}

// Before the panel is built, only the stored value changes and nothing is drawn.
void show(int entry) {
    if (!g_panel.form || !g_panel.fields[entry]) return;
    char text[40];
    sch_status_text(entry, text, sizeof text);
    form_update_field(g_panel.fields[entry], 0, text, g_panel.fields[entry]->line_items, -1, -1, 1);
}

}  // namespace

SchStatusPanel& sch_status_panel() { return g_panel; }

void sch_status_reset() {
    if (g_panel.form) {
        form_hide(g_panel.form);
        form_delete(g_panel.form);
    }
    // Also clears form and fields to null, so a later build makes a new form.
    g_panel = SchStatusPanel{};
    for (int i = 0; i < SCH_STATUS_ENTRIES; ++i) g_panel.entries[i] = kInitial[i];
}

void sch_status_text(int entry, char* out, int cap) {
    if (entry < 0 || entry >= SCH_STATUS_ENTRIES || cap <= 0) return;
    const SchStatusValue& v = g_panel.entries[entry];
    // The label is picked by value; a null name or label prints as empty, e.g. Grid at 1 gives
    // "Grid: COARSE".
    std::snprintf(out, static_cast<size_t>(cap), "%s: %s", v.name ? v.name : "", v.labels[v.value] ? v.labels[v.value] : "");
}

int sch_status_value(int entry) {
    if (entry < 0 || entry >= SCH_STATUS_ENTRIES) return 0;
    return g_panel.entries[entry].value;
}

void sch_status_advance(int entry) {
    if (entry < 0 || entry >= SCH_STATUS_ENTRIES) return;
    SchStatusValue& v = g_panel.entries[entry];
    // Wraps after largest: Answer at 2 goes to 0.
    v.value = static_cast<int16_t>(v.value >= v.largest ? 0 : v.value + 1);
    // Only Grid and Answer are kept in the working defaults; the other two entries live in the
    // panel alone.
    if (entry == SCH_STATUS_GRID) sch_defaults().grid = v.value;
    if (entry == SCH_STATUS_ANSWER) sch_defaults().answer = v.value;
    show(entry);
}

void sch_update_status_panel() {
    if (!g_panel.entries[0].name) sch_status_reset();
    g_panel.entries[SCH_STATUS_GRID].value = sch_defaults().grid;
    g_panel.entries[SCH_STATUS_ANSWER].value = sch_defaults().answer;
    if (!g_panel.form) return;
    show(SCH_STATUS_GRID);
    show(SCH_STATUS_ANSWER);
}

void sch_build_status_panel() {
    if (!g_panel.entries[0].name) sch_status_reset();
    // Built once; later calls keep the existing form.
    if (g_panel.form) return;
    g_panel.entries[SCH_STATUS_GRID].value = sch_defaults().grid;
    g_panel.entries[SCH_STATUS_ANSWER].value = sch_defaults().answer;
    Form* form = form_create(gk_new_segment_number(), kWindow, kViewport);
    if (!form) return;
    const int16_t* colours = sch_program().terminal.colours;
    gk_set_text_precision(1);
    for (int i = 0; i < SCH_STATUS_ENTRIES; ++i) {
        // Entry 0 sits at (0,3), 1 at (12,3), 2 at (0,0) and 3 at (12,0), so Grid and Answer are
        // on the upper row.
        float x = static_cast<float>((i % 2) * 12), y = static_cast<float>(i < 2 ? 3 : 0);
        const float box[4] = {x + 0.2f, y + 0.2f, x + 11.8f, y + 2.8f};
        FormField* f = form_add_field(form, box, colours[SCH_COLOUR_PANEL], colours[SCH_COLOUR_PANEL_TEXT], 1,
                                      kTextHeight, 1.0, 0.1, gk_new_segment_number(), nullptr, field_callback, i);
        char text[40];
        sch_status_text(i, text, sizeof text);
        form_set_field_text(f, x + 0.6, y + 0.9, 0, text);
        g_panel.fields[i] = f;
    }
    form_show(form, 2, colours[SCH_COLOUR_BACKGROUND], colours[SCH_COLOUR_PANEL_TEXT]);
    g_panel.form = form;
}

SchXyMonitor& sch_xy_monitor() { return g_xy; }

void sch_xy_apply() {
    const float steps[2] = {1.0f, 1.0f};
    const float points[4] = {static_cast<float>(g_xy.origin[0]), static_cast<float>(g_xy.origin[1]),
                             static_cast<float>(g_xy.display[0]), static_cast<float>(g_xy.display[1])};
    // Nothing is set while the page view has no transformation.
    if (!gk_find_transformation(SCH_VIEW_PAGE, 0)) return;
    gk_set_position_readout(g_xy.on ? 1 : 0, SCH_VIEW_PAGE, 0, points, steps);
}

void sch_xy_follow_window() {
    const SchPageView& v = sch_page_view();
    if (!g_xy.display_set) {
        // The default place is 85% across and 95% up the window, e.g. a window of 0..100 by 0..60
        // gives (85, 57).
        double w = v.window[2] - v.window[0], h = v.window[3] - v.window[1];
        g_xy.display[0] = v.window[2] - 0.15 * w;
        g_xy.display[1] = v.window[3] - 0.05 * h;
    }
    if (g_xy.on) sch_xy_apply();
}
