// WORKING DEFAULTS: the form of the transition display mode, the standard deviation and the
// initial value of new signals and transitions.
#include "simulation/stimedit/defaults.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "graphics/forms.h"
#include "graphics/gk.h"
#include "simulation/stimedit/dialog.h"
#include "simulation/stimedit/draw.h"
#include "simulation/stimedit/geometry.h"
#include "simulation/stimedit/state.h"
#include "simulation/stimedit/stimuli.h"

namespace {

constexpr float kWindow[4] = {0, 0, 100, 50};
constexpr float kViewport[4] = {0.27f, 0.30f, 0.57f, 0.45f};
constexpr double kText = 4.0;
constexpr double kExpansion = 0.9;
constexpr double kSpacing = 0.5;
constexpr int kInk = 1;
constexpr int kFieldColour = 8;
constexpr double kMinDeviation = 0.001;
constexpr double kMaxDeviation = 100000000.0;

// Results of the form's fields (2 and 3 would pass a pick on to a neighbouring field).
enum Result : intptr_t { RESULT_MODE = 10, RESULT_DEVIATION, RESULT_VALUE, RESULT_CANCEL, RESULT_OK };

struct Values {
    SeDisplayMode mode;
    double deviation;
    int value;
};

int field_result(FormField*, intptr_t user) { return static_cast<int>(user); }

const char* mode_text(SeDisplayMode mode) { return mode == SE_MODE_COLOR ? "COLOR" : "B&W"; }

FormField* add_field(Form* form, float y, Result result, const char* text) {
    const float box[4] = {60, y, 95, y + 6.5f};
    FormField* f = form_add_field(form, box, kFieldColour, kInk, 1, kText, kExpansion, kSpacing,
                                  gk_new_segment_number(), nullptr, field_result, result);
    form_set_field_text(f, 62, y + 1.5, 0, text);
    return f;
}

// Asks the standard deviation; false when the answer was empty.
bool ask_deviation(double* deviation) {
    for (;;) {
        char answer[81];
        if (se_read_string("\nStandard deviation = ", answer, sizeof answer) == 0) return false;
        double v = 0.0;
        if (std::sscanf(answer, "%lf", &v) != 1 || !std::isfinite(v)) {
            se_message("\nIllegal value.", true);
            continue;
        }
        if (v < kMinDeviation || v > kMaxDeviation) {
            char text[96];
            std::snprintf(text, sizeof text, "\nSorry, must be between %lf and %lf", kMinDeviation, kMaxDeviation);
            se_message(text, true);
            continue;
        }
        *deviation = v;
        return true;
    }
}

}  // namespace

void se_working_defaults() {
    SeEditor& e = se_editor();
    const Values before{e.mode, e.default_deviation, e.default_value};
    Values v = before;
    Form* form = form_create(gk_new_segment_number(), kWindow, kViewport);
    if (!form) return;
    form->save_screen = 1;
    gk_set_text_precision(1);
    form_add_label(form, kInk, 5, kExpansion, 1, 5, 42, "WORKING DEFAULTS");
    form_add_label(form, kInk, kText, kExpansion, kSpacing, 5, 32, "Transition values");
    form_add_label(form, kInk, kText, kExpansion, kSpacing, 5, 24, "Standard deviation");
    form_add_label(form, kInk, kText, kExpansion, kSpacing, 5, 16, "Initial value");
    FormField* mode = add_field(form, 30.5f, RESULT_MODE, mode_text(v.mode));
    FormField* deviation = add_field(form, 22.5f, RESULT_DEVIATION, se_time_label(v.deviation).c_str());
    FormField* value = add_field(form, 14.5f, RESULT_VALUE, se_value_text(v.value));
    const float cancel_box[4] = {10, 3, 40, 10}, ok_box[4] = {60, 3, 90, 10};
    FormField* cancel = form_add_field(form, cancel_box, kFieldColour, kInk, 1, kText, kExpansion, kSpacing,
                                       gk_new_segment_number(), nullptr, field_result, RESULT_CANCEL);
    form_set_field_text(cancel, 18, 4.5, 0, "CANCEL");
    FormField* ok = form_add_field(form, ok_box, kFieldColour, kInk, 1, kText, kExpansion, kSpacing,
                                   gk_new_segment_number(), nullptr, field_result, RESULT_OK);
    form_set_field_text(ok, 72, 4.5, 0, "OK");
    form_show(form, 2, 0, kInk);

    bool keep = false;
    for (bool open = true; open;) {
        int t = -1;
        double x = 0, y = 0;
        int key = gk_request_locator(&t, &x, &y);
        if (key == 0) break;
        switch (t == form->transformation ? form_pick(t, x, y) : 0) {
        case RESULT_MODE:
            v.mode = v.mode == SE_MODE_BW ? SE_MODE_COLOR : SE_MODE_BW;
            form_update_field(mode, 0, mode_text(v.mode), nullptr, -1, -1, 1);
            break;
        case RESULT_DEVIATION:
            if (ask_deviation(&v.deviation))
                form_update_field(deviation, 0, se_time_label(v.deviation).c_str(), nullptr, -1, -1, 1);
            break;
        case RESULT_VALUE:
            v.value = (v.value + 1) % 4;
            form_update_field(value, 0, se_value_text(v.value), nullptr, -1, -1, 1);
            break;
        case RESULT_CANCEL:
            open = false;
            break;
        case RESULT_OK:
            keep = true;
            open = false;
            break;
        default:
            gk_bell(1);
            break;
        }
    }
    form_hide(form);
    form_delete(form);
    if (!keep) return;
    e.mode = v.mode;
    e.default_deviation = v.deviation;
    e.default_value = v.value;
    // The current stimuli keeps the defaults it was edited with.
    if (e.current) {
        e.current->header.default_deviation = static_cast<float>(v.deviation);
        e.current->header.default_value = static_cast<int16_t>(v.value);
    }
    if (v.mode != before.mode) se_draw_waveforms(false);
}
