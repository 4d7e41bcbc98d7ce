// The stimuli editor's pop-up forms: title, labelled rows and two buttons.
#include "simulation/stimedit/stimform.h"

#include "graphics/editor/input.h"
#include "graphics/forms.h"
#include "graphics/gk.h"
#include "simulation/stimedit/dialog.h"

namespace {

// A form is 100 units wide, which makes 0.3 NDC. Example: a form of 2 rows is 42 units high, which
// makes 0.126 NDC.
constexpr double kUnit = 0.003;    // NDC per form unit
constexpr double kText = 4.0;
constexpr double kTitle = 5.0;
constexpr double kExpansion = 0.9;
constexpr double kSpacing = 0.5;
constexpr int kInk = 1;
constexpr int kFieldColour = 8;

// A pick reports the user value given when the field was added: SE_FORM_LEFT, SE_FORM_RIGHT or
// SE_FORM_ROW + r.
int field_result(FormField*, intptr_t user) { return static_cast<int>(user); }

FormField* add_field(Form* form, const float* box, intptr_t result, double text_x, double text_y, const char* text) {
    FormField* f = form_add_field(form, box, kFieldColour, kInk, 1, kText, kExpansion, kSpacing,
                                  gk_new_segment_number(), nullptr, field_result, result);
    if (f) form_set_field_text(f, text_x, text_y, 0, text);
    return f;
}

}  // namespace

SeForm se_form_new(const char* title, int rows, double left, double top, const char* left_button,
                   const char* right_button) {
    // Example: 3 rows give a height of 50. The title sits at y 42, the row labels at 32, 24 and
    // 16, and the buttons run from 3 to 10, below row 2's field, which starts at 14.5.
    SeForm f{nullptr, rows, 26.0 + 8.0 * rows};
    const float window[4] = {0, 0, 100, static_cast<float>(f.height)};
    // The viewport hangs down from the given top-left corner by the form's height.
    const float viewport[4] = {static_cast<float>(left), static_cast<float>(top - f.height * kUnit),
                               static_cast<float>(left + 100 * kUnit), static_cast<float>(top)};
    f.form = form_create(gk_new_segment_number(), window, viewport);
    // A form that could not be made is returned with form null; every function below does nothing
    // for it.
    if (!f.form) return f;
    f.form->save_screen = 1;
    gk_set_text_precision(1);
    form_add_label(f.form, kInk, kTitle, kExpansion, 1, 5, f.height - 8, title);
    const float left_box[4] = {10, 3, 40, 10}, right_box[4] = {60, 3, 90, 10};
    add_field(f.form, left_box, SE_FORM_LEFT, 18, 4.5, left_button);
    add_field(f.form, right_box, SE_FORM_RIGHT, 72, 4.5, right_button);
    return f;
}

FormField* se_form_row(const SeForm& f, int row, const char* label, const char* text) {
    if (!f.form) return nullptr;
    // Rows step down 8 units from 18 below the top.
    double y = f.height - 18 - 8.0 * row;
    form_add_label(f.form, kInk, kText, kExpansion, kSpacing, 5, y, label);
    const float box[4] = {60, static_cast<float>(y - 1.5), 95, static_cast<float>(y + 5)};
    return add_field(f.form, box, SE_FORM_ROW + row, 62, y, text);
}

void se_form_show(const SeForm& f) {
    if (f.form) form_show(f.form, 2, 0, kInk);
}

int se_form_read(const SeForm& f) {
    if (!f.form) return 0;
    for (;;) {
        // A field's typed value may have met the close: the form ends with it.
        if (se_closing()) return 0;
        const EditorInput in = editor_next_input_from(nullptr, -1, 0, 0);
        if (in.kind == EDITOR_INPUT_CLOSED) return 0;
        // A pick in any view other than this form's counts as 0.
        int result = in.view == f.form->transformation ? form_pick(in.view, in.x, in.y) : 0;
        // Picks on no field (0) and the neighbour results 2 and 3 all fall below SE_FORM_LEFT;
        // they ring the bell and the loop reads again.
        if (result >= SE_FORM_LEFT) return result;
        gk_bell(1);
    }
}

void se_form_set(FormField* field, const char* text) {
    if (field) form_update_field(field, 0, text, nullptr, -1, -1, 1);
}

void se_form_close(SeForm& f) {
    if (!f.form) return;
    form_hide(f.form);
    form_delete(f.form);
    // Clearing the pointer makes a second close do nothing.
    f.form = nullptr;
}
