// The yes/no question box.
#include "graphics/editor/yesno.h"

#include <cstring>

#include "graphics/fonts.h"
#include "graphics/gk.h"

namespace {

// What the box changes in the kernel, put back when it is gone.
struct SavedKernel {
    // A transformation number; 0 when the kernel has no current transformation, and restore() then
    // selects transformation 0.
    int transformation;
    int16_t clipping;
    int16_t precision;
    double height, width_factor, spacing;
    int16_t angle;
    int16_t line_colour, fill_colour, text_colour;
    uint8_t linetype;
    float linewidth;

    // Captures the kernel at construction, which is why yn_ask declares it before it changes
    // anything.
    SavedKernel() {
        const KernelState& k = gk_state();
        transformation = k.current_transformation ? k.current_transformation->number : 0;
        clipping = k.clipping;
        precision = k.text_precision;
        height = k.char_height;
        width_factor = k.width_factor;
        spacing = k.char_spacing;
        angle = k.char_angle;
        line_colour = k.line_colour;
        fill_colour = k.fill_colour;
        text_colour = k.text_colour;
        linetype = k.linetype;
        linewidth = k.linewidth;
    }

    void restore() const {
        gk_select_transformation(transformation);
        gk_set_clipping(clipping);
        gk_apply_clipping();
        gk_set_text_precision(precision);
        // A non-positive saved height is not put back, so the kernel then keeps the text size the
        // box set.
        if (height > 0) gk_set_text_size(height, width_factor, spacing, angle);
        gk_set_line_colour(line_colour);
        gk_set_fill_colour(fill_colour);
        gk_set_text_colour(text_colour);
        gk_set_linetype(linetype);
        gk_set_linewidth(linewidth);
    }
};

const char* shown_text(const char* question) {
    // A null question counts as empty; leading line feeds are skipped so they take no width in
    // yn_layout and are not drawn.
    if (!question) return "";
    while (*question == '\n') ++question;
    return question;
}

void set_box(double* box, double x1, double y1, double x2, double y2) {
    box[0] = x1;
    box[1] = y1;
    box[2] = x2;
    box[3] = y2;
}

// A world box of the view as an NDC box.
void to_ndc(int view, const double* world, double* ndc) {
    editor_view_to_ndc(view, world[0], world[1], &ndc[0], &ndc[1]);
    editor_view_to_ndc(view, world[2], world[3], &ndc[2], &ndc[3]);
}

bool inside(const double* box, double x, double y) {
    // Edges count as inside, so a pick exactly on a button's border answers.
    return x >= box[0] && x <= box[2] && y >= box[1] && y <= box[3];
}

void frame(const double* b) {
    // Five points, the first repeated last, close the rectangle: (x1,y1), (x2,y1), (x2,y2),
    // (x1,y2), (x1,y1).
    const float xy[10] = {static_cast<float>(b[0]), static_cast<float>(b[1]), static_cast<float>(b[2]),
                          static_cast<float>(b[1]), static_cast<float>(b[2]), static_cast<float>(b[3]),
                          static_cast<float>(b[0]), static_cast<float>(b[3]), static_cast<float>(b[0]),
                          static_cast<float>(b[1])};
    gk_polyline(5, xy);
}

// With the five-cell width, "YES" (3 characters) starts one cell in and "NO" one and a half cells
// in.
void button(const double* b, int16_t colour, int16_t text_colour, const char* label, double cell) {
    gk_set_fill_colour(colour);
    gk_fill_box(b[0], b[1], b[2], b[3]);
    gk_set_text_colour(text_colour);
    // Centred on the button's five cells; the baseline half a cell height above its bottom.
    double x = b[0] + (5 - static_cast<double>(std::strlen(label))) * cell / 2;
    // A button is 2h tall (y - h/2 to y + 3h/2), so a quarter of its height puts the label's
    // baseline on y, in line with the question.
    gk_text(x, b[1] + (b[3] - b[1]) / 4, label);
}

}  // namespace

void yn_layout(const YesNoStyle& style, const char* question, double x, double y, YesNoLayout* out) {
    double h = style.text_height;
    // The advance of one character: the glyph width taken from the height and expansion, plus the
    // spacing between characters.
    double cw = h * FONT_WIDTH_RATIO * style.text_expansion + style.text_spacing;
    double n = static_cast<double>(std::strlen(shown_text(question)));
    out->cell = cw;
    // Example: a question of 10 characters with cw = 10 gives YES from x+120 to x+170, NO from
    // x+190 to x+240 and the box from x-10 to x+250.
    set_box(out->yes, x + (n + 2) * cw, y - h / 2, x + (n + 7) * cw, y + 1.5 * h);
    set_box(out->no, x + (n + 9) * cw, y - h / 2, x + (n + 14) * cw, y + 1.5 * h);
    set_box(out->box, x - cw, y - h, x + (n + 15) * cw, y + 2 * h);
}

int yn_ask(const YesNoStyle& style, int view, const char* question, double x, double y, int buttons) {
    SavedKernel saved;
    YesNoLayout world;
    yn_layout(style, question, x, y, &world);
    double yes[4], no[4], box[4];
    to_ndc(view, world.yes, yes);
    to_ndc(view, world.no, no);
    to_ndc(view, world.box, box);
    const NormalisationTransformation* t = gk_find_transformation(view, 0);
    // With no numbered transformation for the view (none found, or number 0) sizes stay unscaled;
    // otherwise world sizes become NDC sizes by the view's scale.
    double sx = t && t->number != 0 ? t->scale_x : 1.0, sy = t && t->number != 0 ? t->scale_y : 1.0;
    // The cell width in NDC, used to centre the button labels.
    double cell = world.cell * sx;
    double qx, qy;
    editor_view_to_ndc(view, x, y, &qx, &qy);

    // Drawn in NDC (transformation 0), so the box is not clipped to the view.
    gk_select_transformation(0);
    gk_set_text_precision(1);
    gk_set_text_size(style.text_height * sy, style.text_expansion, style.text_spacing * sx, 0);
    // The screen under the box is saved before anything is drawn; a null result means nothing is
    // put back at the end.
    GkScreenArea* under = gk_save_screen_area(nullptr, box[0], box[1], box[2], box[3]);
    // A segment already holding this number is deleted, so the box is built in a fresh segment.
    if (gk_segment_exists(style.segment)) gk_delete_segment(style.segment);
    gk_create_segment(style.segment);
    gk_set_fill_colour(style.background_colour);
    gk_fill_box(box[0], box[1], box[2], box[3]);
    gk_set_linetype(1);
    gk_set_linewidth(1.0);
    gk_set_line_colour(style.question_colour);
    frame(box);
    gk_set_text_colour(style.question_colour);
    gk_text(qx, qy, shown_text(question));
    if (buttons >= 0) button(yes, style.yes_colour, style.background_colour, "YES", cell);
    if (buttons <= 0) button(no, style.no_colour, style.background_colour, "NO", cell);
    gk_close_segment();
    gk_set_visibility(style.segment, 1);

    int answer = YN_NO;
    // Seeded with the question's view and point; each event updates them, and picks are turned
    // into NDC so a pick in any view is tested against the buttons.
    int event_view = view;
    double ex = x, ey = y;
    for (;;) {
        int key = editor_read_event(style.read_event, &event_view, &ex, &ey);
        if (key == 0) break;   // cancelled: the question ends with no
        if (key == 'Y' || key == 'y') {
            answer = YN_YES;
            break;
        }
        if (key == 'N' || key == 'n') break;
        if (editor_is_pick(key)) {
            double nx, ny;
            editor_view_to_ndc(event_view, ex, ey, &nx, &ny);
            if (inside(yes, nx, ny)) {
                answer = YN_YES;
                break;
            }
            if (inside(no, nx, ny)) break;
        }
        // Any other key, or a pick outside both button areas, only rings the bell before the next
        // read.
        gk_bell(1);
    }

    // Teardown in reverse order: hide and delete the segment, give the saved area back, then put
    // back the kernel state.
    gk_set_visibility(style.segment, 0);
    gk_delete_segment(style.segment);
    if (under) gk_save_screen_area(under, 0, 0, 0, 0);
    saved.restore();
    return answer;
}
