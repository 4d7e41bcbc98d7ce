// Questions and digitising shared by the TEXT & LINES commands of the page and of the symbol.
#include "schematic/commands/drawask.h"

#include <algorithm>
#include <cstdio>

#include "base/mem.h"
#include "base/text.h"
#include "graphics/editor/input.h"
#include "graphics/forms.h"
#include "graphics/gk.h"
#include "schematic/commands/drawops.h"
#include "schematic/kernel/editor.h"
#include "schematic/kernel/engine.h"
#include "schematic/kernel/geometry.h"
#include "schematic/kernel/pagedraw.h"
#include "schematic/kernel/schprog.h"

namespace {

// The "RIP-UP" button: a small form below the menu.
constexpr int kRipUp = 7;
// The button form is 10 by 3 units, placed in a small viewport near the right edge.
const float kRipUpWindow[4] = {0, 0, 10, 3};
const float kRipUpViewport[4] = {0.87f, 0.11f, 0.97f, 0.14f};

// Always returns kRipUp, which is the value collect_points tests for.
int rip_up_callback(FormField*, intptr_t) { return kRipUp; }

// Returns nullptr when form_create fails. The caption is set only if the field was made.
Form* show_rip_up() {
    Form* form = form_create(gk_new_segment_number(), kRipUpWindow, kRipUpViewport);
    if (!form) return nullptr;
    const int16_t* c = sch_program().terminal.colours;
    gk_set_text_precision(1);
    const float box[4] = {0.3f, 0.3f, 9.7f, 2.7f};
    FormField* f = form_add_field(form, box, c[SCH_COLOUR_PANEL], c[SCH_COLOUR_PANEL_TEXT], 1, 1.4, 1.0, 0.2,
                                  gk_new_segment_number(), nullptr, rip_up_callback, 0);
    if (f) form_set_field_text(f, 1.6, 0.8, 0, "RIP-UP");
    form->save_screen = 1;
    form_show(form, 2, c[SCH_COLOUR_BACKGROUND], c[SCH_COLOUR_PANEL_TEXT]);
    return form;
}

// Accepts nullptr, so collect_points can pass a button that failed to appear.
void hide_rip_up(Form* form) {
    if (!form) return;
    form_hide(form);
    form_delete(form);
}

void page_from_page(double row, double column, double* x, double* y) {
    // The picked point is snapped to the page's grid. Row and column then pass through unchanged
    // as x and y.
    sch_snap_point(&row, &column);
    *x = row;
    *y = column;
}

void page_to_page(double x, double y, double* row, double* column) {
    *row = x;
    *column = y;
}

// The rubber segment: the line so far, always under the one number it was given.
void show_line(const scmd::DrawingPlane& plane, const std::vector<float>& points, int segment) {
    // The rubber band is off while the line is rebuilt. It is turned on again only at the end, so
    // for an empty point list it stays off.
    gk_echo_rubber_band(0, 0, 0);
    // The line so far is taken off the screen before it is drawn anew (a point taken back
    // shortens it).
    int16_t old = static_cast<int16_t>(segment);
    sch_clear_segment(old);
    if (points.empty()) return;
    sch_select_view(SCH_VIEW_PAGE);
    std::vector<float> xy;
    double row = 0, column = 0, wx = 0, wy = 0;
    // Values are taken in x,y pairs, and an unpaired last value is skipped.
    for (size_t i = 0; i + 1 < points.size(); i += 2) {
        plane.to_page(points[i], points[i + 1], &row, &column);
        sch_page_to_world(row, column, &wx, &wy);
        xy.push_back(static_cast<float>(wx));
        xy.push_back(static_cast<float>(wy));
    }
    // At least two points (four values) are needed for a polyline. With one point, only the rubber
    // band from it is shown.
    if (xy.size() >= 4 && gk_create_segment(segment)) {
        gk_set_line_colour(sch_program().terminal.colours[SCH_COLOUR_CONNECTION]);
        gk_polyline(static_cast<int>(xy.size() / 2), xy.data());
        gk_close_segment();
        gk_set_visibility(segment, 1);
    }
    // wx, wy hold the last converted point, so the band starts at the end of the line.
    gk_echo_rubber_band(1, wx, wy);
}

}  // namespace

namespace scmd {

bool ask_rotation_increment(int orientation, int* n) {
    char prompt[80], answer[32];
    std::snprintf(prompt, sizeof prompt, "\nCurrent orientation = %d degrees, Increment = ", orientation);
    for (;;) {
        if (sch_read_line(prompt, answer, sizeof answer) == 0) return false;
        int64_t v = 0;
        // Only white blanks may follow the number.
        if (text_parse_integer(answer, {.tail = TEXT_TAIL_BLANKS, .tail_blanks = TEXT_BLANKS_WHITE, .low = -359, .high = 359},
                               &v) == TEXT_NUMBER_OK) {
            *n = static_cast<int>(v);
            return true;
        }
        sch_show_prompt("\n-359 to +359 degrees, please");
    }
}

bool ask_text_size(double mm[3]) {
    char answer[128];
    // The answer is judged only by scmd_parse_text_size, whose result code selects the message
    // shown.
    sch_read_line("\nEnter Height Width and Spacing (unit = mm):", answer, sizeof answer);
    ScmdSizeResult r = scmd_parse_text_size(answer, mm);
    if (r != SCMD_SIZE_OK) {
        sch_show_prompt(scmd_size_message(r));
        return false;
    }
    // Later texts take these values from the drawing state.
    std::copy(mm, mm + 3, scmd_drawing_state().text_mm);
    return true;
}

void show_text_attributes(const Text* t) {
    char message[120];
    // Text sizes are kept in drawing units and converted to mm only here.
    std::snprintf(message, sizeof message, "\nHeight: %lf mm, Width: %lf mm, Spacing: %lf mm",
                  t->height * SCMD_MM_PER_UNIT, t->width * SCMD_MM_PER_UNIT, t->spacing * SCMD_MM_PER_UNIT);
    sch_show_prompt(message);
}

bool arc_points(PointReader read, double p[6]) {
    static const char* const prompts[3] = {"\nDigitize the start point!", "\nDigitize the middle point!",
                                           "\nDigitize the end point!"};
    // k advances only on an accepted page point. Any other kind of input repeats the same prompt,
    // and INPUT_END gives up.
    for (int k = 0; k < 3;) {
        Input in = read(prompts[k], &p[2 * k], &p[2 * k + 1]);
        if (in == INPUT_END) return false;
        if (in != INPUT_PAGE) continue;
        // A point whose squared distance from the previous one is below 0.3 is refused, and the
        // same point is asked for again.
        if (k > 0 && sch_point_distance_squared(p[2 * k], p[2 * k + 1], p[2 * k - 2], p[2 * k - 1], SCH_FAR) < 0.3) {
            sch_show_prompt("\nPoints too close.");
            continue;
        }
        ++k;
    }
    return true;
}

const DrawingPlane& page_plane() {
    // Built once, on first use, and shared by every caller.
    static const DrawingPlane plane{page_from_page, page_to_page};
    return plane;
}

bool collect_points(const DrawingPlane& plane, std::vector<float>& points) {
    points.clear();
    Form* button = show_rip_up();
    const int segment = gk_new_segment_number();
    bool more = true;
    for (;;) {
        sch_show_prompt(points.empty() ? "\nDigitize the start point." : "\nDigitize the next point.");
        const EditorInput in = editor_next_input(-1, 0, 0, EDITOR_FORM_PICKS_RETURNED);
        if (in.kind == EDITOR_INPUT_CLOSED) {
            more = false;
            break;
        }
        const int result = in.form_result;
        if (result == kRipUp) {
            // Taking back a point when there are none only redraws the empty line.
            if (!points.empty()) points.resize(points.size() - 2);
            show_line(plane, points, segment);
            continue;
        }
        if (result != 0) continue;   // another form's field did its own work
        // Ending the command returns false. The breaks below, which end only the line, keep `more`
        // true.
        if (editor_input_ends_command(in)) {
            more = false;
            break;
        }
        if (in.view != SCH_VIEW_PAGE) break;
        double row, column, x, y;
        sch_world_to_page(in.x, in.y, &row, &column);
        plane.from_page(row, column, &x, &y);
        size_t n = points.size();
        // Picks are compared after snapping, so a second pick that snaps to the same point ends
        // the line without being added.
        if (n >= 2 && points[n - 2] == static_cast<float>(x) && points[n - 1] == static_cast<float>(y)) break;
        points.push_back(static_cast<float>(x));
        points.push_back(static_cast<float>(y));
        // The point that reaches SCMD_MAX_POINTS is kept, and the line ends at once.
        if (static_cast<int>(points.size() / 2) >= SCMD_MAX_POINTS) {
            sch_show_prompt("\nNo more points in this line.");
            break;
        }
        show_line(plane, points, segment);
    }
    // On every way out, the band is switched off, the rubber segment is cleared and the button is
    // removed.
    gk_echo_rubber_band(0, 0, 0);
    int16_t line = static_cast<int16_t>(segment);
    sch_clear_segment(line);
    hide_rip_up(button);
    return more;
}

// Texts and polylines are converted from drawing units to page units in local copies, so the
// originals stay unchanged. The segment origin is set to the world point of (row, column) while
// the segment is built. It is reset to 0,0 afterwards, also when creation fails.
int begin_drag_echo(const DrawingPlane& plane, const std::vector<const Text*>& texts,
                    const std::vector<const Polyline*>& polylines, double row, double column) {
    int segment = gk_new_segment_number();
    if (segment <= 0) return 0;
    sch_select_view(SCH_VIEW_PAGE);
    double wx, wy;
    sch_page_to_world(row, column, &wx, &wy);
    gk_set_segment_origin(wx, wy);
    if (!gk_create_segment(segment)) {
        gk_set_segment_origin(0, 0);
        return 0;
    }
    gk_set_line_colour(sch_program().terminal.colours[SCH_COLOUR_DRAWING]);
    gk_set_text_colour(sch_program().terminal.colours[SCH_COLOUR_DRAWING]);
    double r, c;
    for (const Text* t : texts) {
        Text at = *t;
        plane.to_page(t->x, t->y, &r, &c);
        at.x = static_cast<float>(r);
        at.y = static_cast<float>(c);
        sch_draw_text(&at, 0, 0, t->string.c_str());
    }
    for (const Polyline* p : polylines) {
        Polyline at = *p;
        for (size_t i = 0; i + 1 < at.points.size(); i += 2) {
            plane.to_page(p->points[i], p->points[i + 1], &r, &c);
            at.points[i] = static_cast<float>(r);
            at.points[i + 1] = static_cast<float>(c);
        }
        sch_draw_polyline(&at);
    }
    gk_close_segment();
    gk_set_segment_origin(0, 0);
    // The finished segment is passed to gk_echo_segment, and end_drag_echo passes 0 to stop the
    // echo.
    gk_echo_segment(segment);
    return segment;
}

void end_drag_echo(int segment) {
    gk_echo_segment(0);
    // The 0 returned by a failed begin_drag_echo only stops the echo, since only an existing
    // segment with a positive number is deleted.
    if (segment > 0 && gk_segment_exists(segment)) gk_delete_segment(segment);
}

}  // namespace scmd
