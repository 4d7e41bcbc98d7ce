// Form manager (see forms.h).

#include "graphics/forms.h"

#include <cstring>

#include "base/mem.h"
#include "base/text.h"
#include "graphics/fonts.h"
#include "graphics/gk.h"

namespace {

// The module's only state: the forms ring, made on first use by forms_ring, and reset to an empty
// FormState by form_reset_for_tests so that the next call makes a new ring.
FormState g_forms;
// Counts field deletions, so a pick can tell that a call-back took its own field away.
unsigned g_deletions = 0;

// Corner of the rounded frame: offsets along one side paired with the other (NDC).
const double kCornerA[5] = {0, 0.0014892, 0.0040209, 0.0074461, 0.013403};
// kCornerB is kCornerA reversed, so each corner's five points run from one side to the other and
// span 0.013403 NDC along both sides; draw_frame turns these NDC offsets into window units.
const double kCornerB[5] = {0.013403, 0.0074461, 0.0040209, 0.0014892, 0};

// Null when ring_new fails; form_create gives up then, while form_show and form_hide pass the
// result straight to the ring calls.
RingNode* forms_ring() {
    if (!g_forms.forms) g_forms.forms = ring_new();
    return g_forms.forms;
}

// Copies the points and takes linetype, line colour and linewidth from the kernel's current state,
// so a line looks as the attributes were when it was added, not when it is drawn. count holds
// coordinates, not points: n = 3 gives count 6. Fewer than two points, or no points, give null.
PolylinePrimitive* new_line(int n, const float* xy) {
    if (n < 2 || !xy) return nullptr;
    KernelState& k = gk_state();
    PolylinePrimitive* p = mem_new<PolylinePrimitive>();
    if (!p) return nullptr;
    p->points = static_cast<float*>(mem_alloc(sizeof(float) * 2 * static_cast<size_t>(n)));
    if (!p->points) {
        mem_delete(p);
        return nullptr;
    }
    std::memcpy(p->points, xy, sizeof(float) * 2 * static_cast<size_t>(n));
    p->count = static_cast<int16_t>(2 * n);
    p->linetype = k.linetype;
    p->colour = static_cast<uint8_t>(k.line_colour);
    p->linewidth = k.linewidth_mode == 0 ? k.linewidth : 1.0f;
    return p;
}

// Sets each line's own attributes before drawing it, so the kernel's line attributes are left at
// those of the last line. The walk stops when ring_first_as finds no further node.
void draw_lines(RingNode* ring) {
    if (!ring) return;
    for (auto* p = ring_first_as<PolylinePrimitive>(ring); p; p = ring_first_as<PolylinePrimitive>(p)) {
        gk_set_linetype(p->linetype & 0x3F);
        gk_set_line_colour(p->colour);
        gk_set_linewidth(p->linewidth);
        // count holds x and y for each point, so halving it gives the point count for gk_polyline.
        gk_polyline(p->count / 2, p->points);
    }
}

// Null slots are skipped because grow_entries zero-fills the slots it adds.
void free_text_entries(FormField* f) {
    for (int i = 0; i < f->entry_count; ++i) {
        if (!f->entries[i]) continue;
        mem_dispose(f->entries[i]->text);
        mem_dispose(f->entries[i]);
    }
    mem_dispose(f->entries);
    f->entry_count = 0;
}

// Makes room for entry i; false when memory is exhausted.
bool grow_entries(FormField* f, int i) {
    // A slot that already exists needs no new array, so entry pointers stay where they are.
    if (i < f->entry_count) return true;
    // The array grows to exactly i + 1 slots: with 2 entries and i = 4 it becomes 5, with slots 2
    // to 4 null until set.
    auto** grown = static_cast<FormFieldText**>(mem_alloc_zeroed(sizeof(FormFieldText*) * static_cast<size_t>(i + 1)));
    if (!grown) return false;
    if (f->entries) std::memcpy(grown, f->entries, sizeof(FormFieldText*) * static_cast<size_t>(f->entry_count));
    mem_dispose(f->entries);
    f->entries = grown;
    f->entry_count = static_cast<int16_t>(i + 1);
    return true;
}

void set_entry(FormField* f, double x, double y, int i, const char* text) {
    // The cap of 32766 keeps i + 1 within the int16_t entry_count. An existing entry is reused:
    // its position is overwritten and its text replaced.
    if (i < 0 || i > 32766 || !grow_entries(f, i)) return;
    FormFieldText*& e = f->entries[i];
    if (!e) e = static_cast<FormFieldText*>(mem_alloc_zeroed(sizeof(FormFieldText)));
    if (!e) return;
    e->x = static_cast<float>(x);
    e->y = static_cast<float>(y);
    text_assign(&e->text, text ? text : "");
}

// Text attributes of a field, set before its texts are drawn.
void field_text_attributes(const FormField* f) {
    gk_set_linewidth(1.0);
    // The field's font byte packs the font number in its low 7 bits and the text precision in bit
    // 7, as form_add_field built it.
    gk_select_font(f->font & 0x7F);
    gk_set_text_precision(f->font >> 7);
    gk_set_text_colour(f->colours & 0xFF);
    gk_set_text_size(f->text_height, f->text_width, f->text_spacing, 0);
}

void show_field_segment(const FormField* f) {
    uint8_t colour_bit, xor_bit, flag;
    gk_inquire_capabilities(&colour_bit, &xor_bit, &flag);
    // Mode 2 is set only when the workstation's capabilities report a nonzero xor_bit; the segment
    // is made visible either way.
    if (xor_bit) gk_set_segment_mode(f->segment, 2);
    gk_set_visibility(f->segment, 1);
}

// Rebuilds the field's segment from scratch: box, line items, then texts, with the segment kept
// invisible until it is closed and shown by show_field_segment. The box colour is the high byte of
// colours; below 17 the box is filled, from 17 up it is left unfilled.
void draw_field(FormField* f) {
    Form* form = f->form;
    gk_select_transformation(form->transformation);
    // An unfilled box does not cover what the field showed before: its old picture is taken
    // off first, or a new value would be written over the old one.
    Segment* shown = gk_find_segment(f->segment);
    if (((f->colours >> 8) & 0xFF) >= 17 && shown && (shown->flags & SEG_VISIBLE)) gk_set_visibility(f->segment, 0);
    // Deleting and re-creating under the same number drops whatever the segment held before.
    gk_delete_segment(f->segment);
    gk_create_segment(f->segment);
    gk_set_visibility(f->segment, 0);
    int box_colour = (f->colours >> 8) & 0xFF;
    if (box_colour < 17) {
        gk_set_fill_colour(box_colour);
        gk_fill_box(f->box[0], f->box[1], f->box[2], f->box[3]);
    }
    draw_lines(f->line_items);
    field_text_attributes(f);
    for (int i = 0; i < f->entry_count; ++i)
        if (f->entries[i] && f->entries[i]->text) gk_text(f->entries[i]->x, f->entries[i]->y, f->entries[i]->text);
    gk_close_segment();
    show_field_segment(f);
    // The box fill changed the fill colour; the form's own fill colour is put back for the fields
    // and boxes drawn after this one.
    gk_set_fill_colour(form->fill_colour);
}

void draw_frame(const Form* form, int mode) {
    const float* w = form->window;
    if (mode == 1) {
        double sx = (form->viewport[2] - form->viewport[0]) / (w[2] - w[0]);
        double sy = (form->viewport[3] - form->viewport[1]) / (w[3] - w[1]);
        float xy[42];
        int n = 0;
        auto put = [&](double x, double y) {
            xy[2 * n] = static_cast<float>(x);
            xy[2 * n + 1] = static_cast<float>(y);
            ++n;
        };
        // The corners go bottom-left, bottom-right, top-right, top-left; the straight edges are
        // the segments between one corner's last point and the next corner's first. Four corners
        // of five points plus the closing point make 21 points, the 42 floats of xy.
        for (int i = 0; i < 5; ++i) put(w[0] + kCornerA[i] / sx, w[1] + kCornerB[i] / sy);
        for (int i = 0; i < 5; ++i) put(w[2] - kCornerB[i] / sx, w[1] + kCornerA[i] / sy);
        for (int i = 0; i < 5; ++i) put(w[2] - kCornerA[i] / sx, w[3] - kCornerB[i] / sy);
        for (int i = 0; i < 5; ++i) put(w[0] + kCornerB[i] / sx, w[3] - kCornerA[i] / sy);
        put(xy[0], xy[1]);
        gk_polyline(n, xy);
        return;
    }
    const float xy[10] = {w[0], w[1], w[2], w[1], w[2], w[3], w[0], w[3], w[0], w[1]};
    gk_polyline(5, xy);
}

void draw_body(Form* form, int frame_mode) {
    gk_delete_segment(form->segment);
    gk_create_segment(form->segment);
    gk_set_visibility(form->segment, 0);
    // The fill colour and, for the frame, the line colour are those form_show set just before.
    gk_fill_box(form->window[0], form->window[1], form->window[2], form->window[3]);
    if (frame_mode > 0) draw_frame(form, frame_mode);
    draw_lines(form->lines);
    for (auto* t = ring_first_as<TextPrimitive>(form->labels); t; t = ring_first_as<TextPrimitive>(t)) {
        // Each label carries its own font, precision, colour and size, captured when it was added.
        gk_select_font(t->font & 0x7F);
        gk_set_text_precision(t->font >> 7);
        gk_set_text_colour(t->colour & 0xFF);
        gk_set_text_size(t->height, t->width, t->spacing, 0);
        gk_text(t->x, t->y, t->text);
    }
    gk_close_segment();
    // The body is made visible only after it is complete.
    gk_set_visibility(form->segment, 1);
}

void hide_segments(Form* form) {
    gk_set_visibility(form->segment, 0);
    for (auto* f = ring_first_as<FormField>(form->fields); f; f = ring_first_as<FormField>(f))
        gk_set_visibility(f->segment, 0);
}

// Calls a field's call-back with its highlight. The call-back may delete the field (a QUIT
// that deletes its form): the highlight is then taken off by the segment's number, which
// does nothing once the segment is gone.
int call_field(FormField* f) {
    // Highlight and segment are copied before the call, since the field may be freed by it.
    bool highlight = f->highlight;
    int segment = f->segment;
    if (highlight) gk_set_highlighting(segment, 1);
    int result = f->callback(f, f->user);
    if (highlight) gk_set_highlighting(segment, 0);
    return result;
}

}  // namespace

FormState& form_state() { return g_forms; }

void form_reset_for_tests() {
    if (g_forms.forms) {
        while (Form* f = ring_first_as<Form>(g_forms.forms)) {
            // The saved area is dropped and cleared here so that form_delete does not drop it a
            // second time.
            if (f->saved) gk_drop_screen_area(f->saved);
            f->saved = nullptr;
            form_delete(f);
        }
        mem_dispose(g_forms.forms);
    }
    // After the ring head is freed the state is reset, so forms_ring will build a new ring.
    g_forms = FormState{};
}

// Each form gets its own transformation, mapping its window onto its viewport. A new form goes in
// before the ring head, at the back; form_show moves it to the front.
Form* form_create(int segment, const float* window, const float* viewport) {
    RingNode* ring = forms_ring();
    if (!ring) return nullptr;
    int t = gk_new_transformation_number();
    if (t < 0) return nullptr;
    Form* form = mem_new<Form>();
    if (!form) return nullptr;
    form->transformation = static_cast<int16_t>(t);
    form->segment = static_cast<int16_t>(segment);
    std::memcpy(form->window, window, sizeof form->window);
    std::memcpy(form->viewport, viewport, sizeof form->viewport);
    gk_set_window(t, form->window);
    gk_set_viewport(t, form->viewport);
    form->labels = ring_new();
    form->lines = ring_new();
    form->fields = ring_new();
    if (!form->labels || !form->lines || !form->fields) {
        // form_delete skips any ring that was not made.
        form_delete(form);
        return nullptr;
    }
    ring_insert_before(form, ring);
    return form;
}

void form_add_label(Form* form, int text_colour, double height, double width, double spacing,
                    double x, double y, const char* text) {
    if (!form) return;
    KernelState& k = gk_state();
    TextPrimitive* t = mem_new<TextPrimitive>();
    if (!t) return;
    // The kernel's current font and text precision are captured now, packed as in the field's font
    // byte. A label added to a shown form appears only when the body is next drawn, by form_show
    // after a form_hide.
    t->font = static_cast<uint8_t>((k.text_precision ? 0x80 : 0) | (k.font & 0x7F));
    t->colour = static_cast<int16_t>(text_colour);
    t->height = static_cast<float>(height);
    t->width = static_cast<float>(width);
    t->spacing = static_cast<float>(spacing);
    t->x = static_cast<float>(x);
    t->y = static_cast<float>(y);
    text_assign(&t->text, text ? text : "");
    ring_insert_before(t, form->labels);
}

void form_add_line(Form* form, int n, const float* xy) {
    if (!form) return;
    if (PolylinePrimitive* p = new_line(n, xy)) ring_insert_before(p, form->lines);
}

// Builds a ring the caller keeps, such as a field's line_items, making the ring on the first call;
// form_free_lines frees it with its lines. form_delete_field leaves a field's line_items to the
// caller.
void form_append_line(RingNode** ring, int n, const float* xy) {
    if (!ring) return;
    if (!*ring) *ring = ring_new();
    if (!*ring) return;
    if (PolylinePrimitive* p = new_line(n, xy)) ring_insert_before(p, *ring);
}

void form_free_lines(RingNode** ring) {
    if (!ring || !*ring) return;
    while (auto* p = ring_first_as<PolylinePrimitive>(*ring)) {
        ring_unlink(p);
        mem_dispose(p->points);
        mem_delete(p);
    }
    mem_dispose(*ring);
}

FormField* form_add_field(Form* form, const float* box, int box_colour, int text_colour,
                          int entries, double height, double width, double spacing, int segment,
                          RingNode* line_items, FormCallback callback, intptr_t user) {
    if (!form) return nullptr;
    KernelState& k = gk_state();
    FormField* f = mem_new<FormField>();
    if (!f) return nullptr;
    // box holds x min, y min, x max, y max, as form_pick's tests read it.
    std::memcpy(f->box, box, sizeof f->box);
    f->form = form;
    f->segment = static_cast<int16_t>(segment);
    // Preallocates the given number of empty entry slots, so texts can be set at those indexes
    // later.
    if (entries > 0 && !grow_entries(f, entries - 1)) {
        mem_delete(f);
        return nullptr;
    }
    f->text_height = static_cast<float>(height);
    f->text_width = static_cast<float>(width);
    f->text_spacing = static_cast<float>(spacing);
    f->font = static_cast<uint8_t>((k.text_precision ? 0x80 : 0) | (k.font & 0x7F));
    // Box colour in the high byte, text colour in the low byte: box 3 and text 1 give 0x0301.
    f->colours = static_cast<int16_t>(((box_colour & 0xFF) << 8) | (text_colour & 0xFF));
    f->line_items = line_items;
    f->callback = callback;
    f->user = user;
    f->highlight = 1;
    ring_insert_before(f, form->fields);
    // A field added to a shown form is drawn at once; otherwise it is drawn by form_show.
    if (form->shown) draw_field(f);
    return f;
}

void form_set_field_text(FormField* field, double x, double y, int i, const char* text) {
    // Nothing is drawn; the text appears when the field is next drawn.
    if (field) set_entry(field, x, y, i, text);
}

void form_add_field_text(FormField* field, double x, double y, const char* text) {
    if (!field) return;
    int i = field->entry_count;
    set_entry(field, x, y, i, text);
    // When set_entry could not make the slot, entry_count stays at i and nothing is drawn.
    if (!field->form->shown || i >= field->entry_count || !field->entries[i]) return;
    // Only the new text is drawn, into the field's reopened segment.
    gk_select_transformation(field->form->transformation);
    gk_create_segment(field->segment);
    field_text_attributes(field);
    gk_text(field->entries[i]->x, field->entries[i]->y, field->entries[i]->text);
    gk_close_segment();
}

void form_update_field(FormField* field, int i, const char* text, RingNode* line_items,
                       int box_colour, int text_colour, int redraw) {
    if (!field) return;
    // A negative i skips the text and colours, so only line_items is replaced and the field
    // possibly redrawn. A negative colour keeps the old one: colours 0x0301 with box 20 and text
    // -1 become 0x1401.
    if (i >= 0) {
        if (i < field->entry_count && field->entries[i])
            text_assign(&field->entries[i]->text, text ? text : "");
        else
            set_entry(field, 0, 0, i, text);
        int colours = field->colours;
        if (box_colour >= 0) colours = ((box_colour & 0xFF) << 8) | (colours & 0xFF);
        if (text_colour >= 0) colours = (colours & 0xFF00) | (text_colour & 0xFF);
        field->colours = static_cast<int16_t>(colours);
    }
    field->line_items = line_items;
    if (redraw && field->form->shown) {
        draw_field(field);
        WorkstationDescription* ws = gk_state().current;
        // After the redraw the current workstation's driver_service operation is called, when it
        // has one.
        if (ws && ws->ops.driver_service) ws->ops.driver_service();
    }
}

void form_delete_field(FormField* field) {
    if (!field) return;
    Form* form = field->form;
    // Counted first, so a form_pick under way sees the deletion as soon as the field is gone.
    ++g_deletions;
    gk_delete_segment(field->segment);
    free_text_entries(field);
    ring_unlink(field);
    if (form && form->shown) {
        gk_select_transformation(form->transformation);
        gk_set_fill_colour(form->fill_colour);
        // On a shown form the field's box is painted over with the form's fill colour; the box is
        // still readable since the field is freed only afterwards.
        gk_fill_box(field->box[0], field->box[1], field->box[2], field->box[3]);
    }
    mem_delete(field);
}

void form_show(Form* form, int frame_mode, int fill_colour, int frame_colour) {
    if (!form) return;
    KernelState& k = gk_state();
    if (!form->shown) {
        gk_select_transformation(form->transformation);
        // The screen under the window is saved only for forms with save_screen set, and only once.
        if (form->save_screen && !form->saved)
            form->saved = gk_save_screen_area(nullptr, form->window[0], form->window[1], form->window[2], form->window[3]);
        int old_fill = k.fill_colour, old_line = k.line_colour;
        form->shown = 1;
        gk_clear_viewport(form->transformation);
        form->fill_colour = static_cast<int16_t>(fill_colour);
        gk_set_fill_colour(fill_colour);
        if (frame_mode > 0) gk_set_line_colour(frame_colour);
        draw_body(form, frame_mode);
        gk_set_fill_colour(old_fill);
        gk_set_line_colour(old_line);
        for (auto* f = ring_first_as<FormField>(form->fields); f; f = ring_first_as<FormField>(f)) draw_field(f);
        // Set again because each draw_field leaves the fill colour at the form's fill colour.
        gk_set_fill_colour(old_fill);
    }
    // A form that is already shown is only moved to the front of the ring and given input priority
    // again.
    ring_insert_after(form, forms_ring());
    gk_set_input_priority(form->transformation, -1, 1);
}

void form_hide(Form* form) {
    if (!form || !form->shown) return;
    gk_select_transformation(form->transformation);
    // The segments stay stored; they must not come back with a redraw of the screen.
    hide_segments(form);
    gk_clear_viewport(form->transformation);
    if (form->saved) gk_save_screen_area(form->saved, 0, 0, 0, 0);
    form->saved = nullptr;
    form->shown = 0;
    // A hidden form goes to the back of the ring.
    ring_insert_before(form, forms_ring());
    gk_set_input_priority(form->transformation, -1, 0);
}

// Only shown forms on transformation t are searched, front form first; the first field with a
// call-back whose box contains the point, edges included, gets the pick. The pick point is stored
// on the form for the call-back to read. 0 when no field takes it.
int form_pick(int t, double x, double y) {
    if (!g_forms.forms) return 0;
    for (Form* form = ring_first_as<Form>(g_forms.forms); form; form = ring_first_as<Form>(form)) {
        if (!form->shown || form->transformation != t) continue;
        for (auto* f = ring_first_as<FormField>(form->fields); f; f = ring_first_as<FormField>(f)) {
            if (!f->callback || x < f->box[0] || x > f->box[2] || y < f->box[1] || y > f->box[3]) continue;
            form->pick_x = static_cast<float>(x);
            form->pick_y = static_cast<float>(y);
            unsigned deletions = g_deletions;
            // 2 passes the pick on to the next field, 3 to the previous one. Fields that hand
            // the pick back and forth are stopped after as many steps as the form has fields.
            int steps = ring_count(form->fields);
            int result = call_field(f);
            // With 3 fields, steps allows 3 hand-offs, so at most 4 call-backs run. Any field
            // deletion during a call-back ends the loop, as f may be freed.
            while ((result == 2 || result == 3) && deletions == g_deletions && steps-- > 0) {
                FormField* next = result == 2 ? ring_first_as<FormField>(f) : ring_last_as<FormField>(f);
                // At either end of the ring, or at a field without a call-back, the last result is
                // returned.
                if (!next || !next->callback) return result;
                f = next;
                result = call_field(f);
            }
            return result;
        }
    }
    return 0;
}

// ndc_box is x min, y min, x max, y max in NDC; forms whose viewport meets it have their visible
// segments drawn again, back form first so the front form ends on top. The transformation current
// before the call is restored, 0 when there was none.
void form_draw_again(const float* ndc_box) {
    if (!g_forms.forms || !ndc_box) return;
    KernelState& k = gk_state();
    const int old_transformation = k.current_transformation ? k.current_transformation->number : 0;
    // The ring holds the front form first: the walk goes from its end.
    for (Form* form = ring_last_as<Form>(g_forms.forms); form; form = ring_last_as<Form>(form)) {
        const float* v = form->viewport;
        if (!form->shown || v[2] < ndc_box[0] || v[0] > ndc_box[2] || v[3] < ndc_box[1] || v[1] > ndc_box[3]) continue;
        gk_select_transformation(form->transformation);
        // The saved area is replaced by a new save only when the viewport lies wholly inside the
        // box.
        if (form->saved && v[0] >= ndc_box[0] && v[2] <= ndc_box[2] && v[1] >= ndc_box[1] && v[3] <= ndc_box[3]) {
            gk_drop_screen_area(form->saved);
            form->saved = gk_save_screen_area(nullptr, form->window[0], form->window[1], form->window[2], form->window[3]);
        }
        // The body first, then the fields over it, as form_show drew them.
        Segment* body = gk_find_segment(form->segment);
        if (body && (body->flags & SEG_VISIBLE)) gk_draw_segment(body, 1);
        for (auto* f = ring_first_as<FormField>(form->fields); f; f = ring_first_as<FormField>(f)) {
            Segment* s = gk_find_segment(f->segment);
            if (s && (s->flags & SEG_VISIBLE)) gk_draw_segment(s, 1);
        }
    }
    gk_select_transformation(old_transformation);
}

// Frees the form with its segment, fields, labels, lines and saved area, unlinks it and hands back
// its transformation. A field's line_items ring is not freed here.
void form_delete(Form* form) {
    if (!form) return;
    gk_delete_segment(form->segment);
    if (form->fields) {
        while (auto* f = ring_first_as<FormField>(form->fields)) {
            f->form->shown = 0;   // no repaint of the box of a field of a form going away
            form_delete_field(f);
        }
        mem_dispose(form->fields);
    }
    if (form->labels) {
        while (auto* t = ring_first_as<TextPrimitive>(form->labels)) {
            ring_unlink(t);
            mem_dispose(t->text);
            mem_delete(t);
        }
        mem_dispose(form->labels);
    }
    form_free_lines(&form->lines);
    if (form->saved) gk_drop_screen_area(form->saved);
    ring_unlink(form);
    if (form->transformation) gk_delete_transformation(form->transformation);
    mem_delete(form);
}
