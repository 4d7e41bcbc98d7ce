// The page view: page window, pan panels and page set-up.
#include "schematic/kernel/pageview.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <vector>

#include "graphics/forms.h"
#include "graphics/gk.h"
#include "schematic/kernel/format.h"
#include "schematic/kernel/gridmap.h"
#include "schematic/kernel/schprog.h"
#include "schematic/kernel/sdb.h"

namespace {

SchPageView g_view;

// The pan panels: where each lies on the page view's edge (NDC, relative to the viewport's
// corners) and how far it moves the window (in windows).
struct PanPanel {
    float at[2];        // 0..1 across and up the page viewport
    float move[2];
    float arrow[2];     // direction of the arrow drawn
};
constexpr int kPanels = 10;
const PanPanel kPanel[kPanels] = {
    {{0.5f, 1.0f}, {0.0f, 0.5f}, {0, 1}},      // up
    {{0.5f, 0.0f}, {0.0f, -0.5f}, {0, -1}},    // down
    {{0.0f, 0.5f}, {-0.5f, 0.0f}, {-1, 0}},    // left
    {{1.0f, 0.5f}, {0.5f, 0.0f}, {1, 0}},      // right
    {{0.0f, 1.0f}, {-0.5f, 0.5f}, {-1, 1}},    // upper left
    {{1.0f, 1.0f}, {0.5f, 0.5f}, {1, 1}},      // upper right
    {{0.0f, 0.0f}, {-0.5f, -0.5f}, {-1, -1}},  // lower left
    {{1.0f, 0.0f}, {0.5f, -0.5f}, {1, -1}},    // lower right
    {{0.0f, 0.3f}, {-1.0f, 0.0f}, {-2, 0}},    // a whole window left
    {{1.0f, 0.3f}, {1.0f, 0.0f}, {2, 0}},      // a whole window right
};
constexpr float kPanelSize = 0.022f;    // NDC

Form* g_panels[kPanels];
SchPanHook g_pan_hook = nullptr;
bool g_panels_covered = false;   // the page was drawn on since the panels were laid out
RingNode* g_arrows[kPanels];   // the arrows' line items (a field's line items stay its maker's)

int pan_callback(FormField*, intptr_t user) {
    const PanPanel& p = kPanel[user];
    if (g_pan_hook) g_pan_hook(p.move[0], p.move[1]);
    return 1;
}

// The arrow of a panel in its form's units (0..1): a shaft and a head.
void add_arrow(RingNode** lines, float dx, float dy) {
    float ux = dx, uy = dy;
    float length = std::sqrt(ux * ux + uy * uy);
    ux /= length;
    uy /= length;
    float c = 0.5f, r = 0.35f;
    const float shaft[4] = {c - ux * r, c - uy * r, c + ux * r, c + uy * r};
    form_append_line(lines, 2, shaft);
    // The head: two strokes back from the tip, at right angles to each other.
    float tx = c + ux * r, ty = c + uy * r, h = 0.2f;
    const float head[6] = {tx - h * (ux + uy), ty - h * (uy - ux), tx, ty, tx - h * (ux - uy), ty - h * (uy + ux)};
    form_append_line(lines, 3, head);
    if (std::fabs(dx) > 1.5f) {
        // A whole-window panel has a second head.
        float sx = tx - ux * 0.25f, sy = ty - uy * 0.25f;
        const float second[6] = {sx - h * (ux + uy), sy - h * (uy - ux), sx, sy, sx - h * (ux - uy), sy - h * (uy + ux)};
        form_append_line(lines, 3, second);
    }
}

}  // namespace

SchPageView& sch_page_view() { return g_view; }

void sch_page_view_reset() {
    sch_delete_pan_panels();
    g_view = SchPageView{};
}

void sch_set_view(const SheetFormat* f) {
    if (!f) return;
    g_view.rows = f->rows;
    g_view.columns = f->columns;
    g_view.rows_d = f->rows;
    g_view.columns_d = f->columns;
    g_view.margin_y = f->margin_y;
    g_view.margin_x1 = f->margin_x1;
    g_view.margin_x2 = f->margin_x2;
    g_view.reference_width = std::trunc(f->reference_width * 1.95);
    g_view.grid_step = 1.0;
    double x0, y0, x1, y1;
    sch_page_to_world(0, -f->margin_x1, &x0, &y0);
    sch_page_to_world(f->rows + f->margin_y, f->columns + f->margin_x2, &x1, &y1);
    g_view.limits[0] = x0;
    g_view.limits[1] = y0;
    g_view.limits[2] = x1;
    g_view.limits[3] = y1;
}

void sch_set_format_scale(const SheetFormat* f) {
    if (!f) return;
    double width = f->columns + f->margin_x1 + f->margin_x2, height = f->rows + f->margin_y;
    double pixels_x = (SCH_PAGE_VIEWPORT[2] - SCH_PAGE_VIEWPORT[0]) * 1023.0;
    double pixels_y = (SCH_PAGE_VIEWPORT[3] - SCH_PAGE_VIEWPORT[1]) * 1023.0;
    g_view.format_scale = std::max(width / pixels_x, height / pixels_y);
}

void sch_set_page_window(double x0, double y0, double x1, double y1) {
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    const double* lim = g_view.limits;
    x0 = std::clamp(x0, lim[0], lim[2]);
    x1 = std::clamp(x1, lim[0], lim[2]);
    y0 = std::clamp(y0, lim[1], lim[3]);
    y1 = std::clamp(y1, lim[1], lim[3]);
    double step = g_view.grid_step > 0 ? g_view.grid_step : 1.0;
    double w = std::max(x1 - x0, step), h = std::max(y1 - y0, step);
    // The lower left corner on whole grid steps; the size kept (so that panning does not make
    // the window creep) and widened to the viewport's shape toward the right or the top, so
    // that a world unit is as wide as it is high.
    x0 = std::floor(x0 / step) * step;
    y0 = std::floor(y0 / step) * step;
    double aspect = (SCH_PAGE_VIEWPORT[2] - SCH_PAGE_VIEWPORT[0]) / (SCH_PAGE_VIEWPORT[3] - SCH_PAGE_VIEWPORT[1]);
    if (w / h < aspect)
        w = h * aspect;
    else
        h = w / aspect;
    x1 = x0 + w;
    y1 = y0 + h;
    g_view.window[0] = x0;
    g_view.window[1] = y0;
    g_view.window[2] = x1;
    g_view.window[3] = y1;
    g_view.window_set = true;
    const float window[4] = {static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1),
                             static_cast<float>(y1)};
    gk_set_window(SCH_VIEW_PAGE, window);
    gk_set_viewport(SCH_VIEW_PAGE, SCH_PAGE_VIEWPORT);
}

void sch_set_whole_page_window() {
    sch_set_page_window(g_view.limits[0], g_view.limits[1], g_view.limits[2], g_view.limits[3]);
}

void sch_setup_page(SheetFormat* format, double x_extent, double y_extent, int check) {
    if (!format) return;
    SchematicDatabase& db = sdb_state();
    if (db.current_page && check) {
        ring_for_each<ReferenceCell>(db.current_page->placements, [&](ReferenceCell* c) {
            auto* p = static_cast<Placement*>(c->target);
            if (!p || (p->grid_x >= 0 && p->grid_x <= format->rows && p->grid_y >= 0 && p->grid_y <= format->columns))
                return;
            Component* owner = sdb_owner_component(p);
            char message[160];
            std::snprintf(message, sizeof message, "TVK022 WARNING, %s, part %d outside page limits.",
                          owner ? owner->identity.c_str() : "", p->part ? p->part->number : 0);
            sdb_report(message);
        });
    }
    sch_set_view(format);
    if (!sch_grid_allocate(format->rows, format->columns, format->band_width))
        sdb_report("\nNOTE! Can't autoroute. Not enough memory");
    sch_clear_routing_grid();
    sch_set_page_window(-format->margin_x1, 0, -format->margin_x1 + x_extent, y_extent);
    sch_layout_menus();
}

void sch_delete_pan_panels() {
    for (int i = 0; i < kPanels; ++i) {
        if (g_panels[i]) {
            form_hide(g_panels[i]);
            form_delete(g_panels[i]);
            g_panels[i] = nullptr;
        }
        form_free_lines(&g_arrows[i]);
    }
}

void sch_page_drawn_under_panels() { g_panels_covered = true; }

void sch_draw_forms_over_page() {
    std::vector<Form*> shown;
    RingNode* forms = form_state().forms;
    for (Form* f = forms ? ring_last_as<Form>(forms) : nullptr; f; f = ring_last_as<Form>(f))
        if (f->shown && std::find(std::begin(g_panels), std::end(g_panels), f) == std::end(g_panels)) shown.push_back(f);
    // Back to front: each comes before the panels and the forms behind it (a shown form is
    // only brought to the front).
    for (Form* f : shown) form_show(f, 0, 0, 0);
    form_draw_again(SCH_PAGE_VIEWPORT);
    g_panels_covered = false;
}

void sch_keep_panels_on_top() {
    if (g_panels_covered && g_panels[0]) sch_layout_menus();
    g_panels_covered = false;
}

void sch_layout_menus() {
    g_panels_covered = false;
    sch_delete_pan_panels();
    if (gk_state().state < GK_WS_ACTIVE) return;
    const float* vp = SCH_PAGE_VIEWPORT;
    KernelState& k = gk_state();
    int old_transformation = k.current_transformation ? k.current_transformation->number : 0;
    for (int i = 0; i < kPanels; ++i) {
        const PanPanel& p = kPanel[i];
        float x = vp[0] + p.at[0] * (vp[2] - vp[0]), y = vp[1] + p.at[1] * (vp[3] - vp[1]);
        // Inside the page viewport, against its edge.
        float x0 = std::clamp(x - kPanelSize / 2, vp[0] + 0.002f, vp[2] - kPanelSize - 0.002f);
        float y0 = std::clamp(y - kPanelSize / 2, vp[1] + 0.002f, vp[3] - kPanelSize - 0.002f);
        const float window[4] = {0, 0, 1, 1};
        const float viewport[4] = {x0, y0, x0 + kPanelSize, y0 + kPanelSize};
        Form* f = form_create(gk_new_segment_number(), window, viewport);
        if (!f) break;
        RingNode* lines = nullptr;
        gk_set_line_colour(sch_program().terminal.colours[SCH_COLOUR_PANEL_TEXT]);
        gk_set_linetype(1);
        add_arrow(&lines, p.arrow[0], p.arrow[1]);
        const float box[4] = {0.05f, 0.05f, 0.95f, 0.95f};
        form_add_field(f, box, sch_program().terminal.colours[SCH_COLOUR_PANEL], 1, 0, 0.5, 0.5, 0.1,
                       gk_new_segment_number(), lines, pan_callback, i);
        form_show(f, 2, sch_program().terminal.colours[SCH_COLOUR_BACKGROUND],
                  sch_program().terminal.colours[SCH_COLOUR_PANEL_TEXT]);
        g_panels[i] = f;
        g_arrows[i] = lines;
    }
    gk_select_transformation(old_transformation);
}

void sch_set_pan_hook(SchPanHook hook) { g_pan_hook = hook; }
