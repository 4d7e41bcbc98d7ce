// Form manager: panels of labels, lines and pickable fields that pop up over the drawing.
//
// A form has its own normalisation transformation (numbers from 1000 up), so the locator
// reports picks on it with that number; the program's command loop hands such picks to
// form_pick, which finds the field and calls its call-back. Buttons are ordinary fields;
// beyond the pass-on results 2 (next field) and 3 (previous field) the form manager gives
// no result a meaning.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/ring.h"

struct Form;
struct FormField;
struct GkScreenArea;

// A field's call-back: the field and its user data in, a result out.
using FormCallback = int (*)(FormField* field, intptr_t user);

struct FormFieldText {
    float x, y;          // form coordinates
    char* text;          // heap string
};

struct FormField : RingNode {
    float box[4];                    // xmin, ymin, xmax, ymax (form coordinates)
    Form* form;
    int16_t segment;
    int16_t entry_count;
    FormFieldText** entries;         // entry_count slots, null where unset
    float text_height, text_width, text_spacing;
    uint8_t font;                    // bit 7 text precision, low bits the stroke font
    int16_t colours;                 // box colour << 8 | text colour; box 17 or more: unfilled
    RingNode* line_items;            // polyline primitives drawn inside the field, or null
    FormCallback callback;
    intptr_t user;
    uint8_t highlight;               // highlighted while the call-back runs
};

struct Form : RingNode {
    uint8_t shown;
    uint8_t save_screen;             // set by the caller: restore the picture under the form
    int16_t transformation;
    int16_t fill_colour;
    int16_t segment;
    float window[4];                 // world box of the form's drawing
    float viewport[4];               // NDC
    RingNode* labels;                // text primitives (form coordinates)
    RingNode* lines;                 // polyline primitives (form coordinates)
    RingNode* fields;
    float pick_x, pick_y;            // the last pick handed to a call-back
    GkScreenArea* saved;
};

struct FormState {
    RingNode* forms;                 // in order of showing: the front form first
};
FormState& form_state();
// Deletes every form (for tests).
void form_reset_for_tests();

// A new form with its own transformation set to the window and viewport, at the end of the
// form ring; null when memory or transformation numbers are exhausted.
Form* form_create(int segment, const float* window, const float* viewport);
// A label in the current font and precision.
void form_add_label(Form* form, int text_colour, double height, double width, double spacing,
                    double x, double y, const char* text);
// A polyline of n points (x, y pairs) in the current linetype, colour and width.
void form_add_line(Form* form, int n, const float* xy);
// The same on a caller's ring (made when *ring is null), for a field's line items.
void form_append_line(RingNode** ring, int n, const float* xy);
// Frees such a ring with its points.
void form_free_lines(RingNode** ring);

// A field in the current font and precision, at the end of the form's fields, drawn at once
// when the form is shown. entries: the number of text entries to make room for.
FormField* form_add_field(Form* form, const float* box, int box_colour, int text_colour,
                          int entries, double height, double width, double spacing, int segment,
                          RingNode* line_items, FormCallback callback, intptr_t user);
// Sets text entry i (growing the entry array when i is beyond it).
void form_set_field_text(FormField* field, double x, double y, int i, const char* text);
// Appends a text entry; draws just that text when the form is shown.
void form_add_field_text(FormField* field, double x, double y, const char* text);
// Replaces entry i's text (i >= 0) and the colours that are not negative; the line items
// are always replaced. With redraw set and the form shown the field is drawn again.
void form_update_field(FormField* field, int i, const char* text, RingNode* line_items,
                       int box_colour, int text_colour, int redraw);
void form_delete_field(FormField* field);

// Draws the form (frame mode 1 rounded, other positive values square, 0 or less none) and
// gives it the front place; a shown form is only brought to the front.
void form_show(Form* form, int frame_mode, int fill_colour, int frame_colour);
void form_hide(Form* form);
// The call-back's result for a pick at (x, y) of transformation t, or 0 when no field of a
// shown form was hit.
int form_pick(int t, double x, double y);
// Draws again, back to front, every shown form whose viewport meets the box (NDC), after the
// picture under them was drawn anew there. A form that keeps the picture under it and lies
// wholly inside the box keeps the new picture in place of the old one.
void form_draw_again(const float* ndc_box);
// Deletes the form with its fields, labels, lines and transformation. Hide it first.
void form_delete(Form* form);
