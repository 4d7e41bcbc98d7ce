// WORKING DEFAULTS: the form of the transition display mode, the standard deviation and the
// initial value of new signals and transitions.
#include "simulation/stimedit/defaults.h"

#include "graphics/gk.h"
#include "simulation/stimedit/dialog.h"
#include "simulation/stimedit/draw.h"
#include "simulation/stimedit/geometry.h"
#include "simulation/stimedit/state.h"
#include "simulation/stimedit/stimform.h"
#include "simulation/stimedit/stimuli.h"

namespace {

// The form's placement, passed to se_form_new.
constexpr double kLeft = 0.27;
constexpr double kTop = 0.45;
// The range that se_ask_real enforces for a new standard deviation.
constexpr double kMinDeviation = 0.001;
constexpr double kMaxDeviation = 100000000.0;

// A snapshot of the three defaults. The form edits a copy, and the editor takes the values only
// when the form is kept.
struct Values {
    SeDisplayMode mode;
    double deviation;
    int value;
};

const char* mode_text(SeDisplayMode mode) { return mode == SE_MODE_COLOR ? "COLOR" : "B&W"; }

}  // namespace

void se_working_defaults() {
    SeEditor& e = se_editor();
    // The values before editing are kept, so that the redraw at the end happens only when the mode
    // really changed.
    const Values before{e.mode, e.default_deviation, e.default_value};
    Values v = before;
    SeForm form = se_form_new("WORKING DEFAULTS", 3, kLeft, kTop, "CANCEL", "OK");
    // If no form could be made, the defaults stay as they are.
    if (!form.form) return;
    FormField* mode = se_form_row(form, 0, "Transition values", mode_text(v.mode));
    FormField* deviation = se_form_row(form, 1, "Standard deviation", se_time_label(v.deviation).c_str());
    FormField* value = se_form_row(form, 2, "Initial value", se_value_text(v.value));
    se_form_show(form);

    bool keep = se_form_run(
        form,
        [&](int row) {
            switch (row) {
            case 0:
                // The mode row has two states, so each pick toggles between B&W and COLOR.
                v.mode = v.mode == SE_MODE_BW ? SE_MODE_COLOR : SE_MODE_BW;
                se_form_set(mode, mode_text(v.mode));
                break;
            case 1:
                // The row's label is updated only when se_ask_real returns true.
                if (se_ask_real("\nStandard deviation = ", kMinDeviation, kMaxDeviation, &v.deviation))
                    se_form_set(deviation, se_time_label(v.deviation).c_str());
                break;
            default:
                // Each pick cycles the initial value through 0, 1, 2, 3 and back to 0; for example
                // 3 becomes (3 + 1) % 4 = 0.
                v.value = (v.value + 1) % 4;
                se_form_set(value, se_value_text(v.value));
                break;
            }
        },
        [] { return true; });
    // The form is closed before any value is applied, so a cancelled form leaves editor and
    // stimuli unchanged.
    se_form_close(form);
    if (!keep) return;
    e.mode = v.mode;
    e.default_deviation = v.deviation;
    e.default_value = v.value;
    // The current stimuli keeps the defaults it was edited with.
    if (e.current) {
        // The header stores the deviation as float and the value as int16_t, so the values are
        // narrowed here.
        e.current->header.default_deviation = static_cast<float>(v.deviation);
        e.current->header.default_value = static_cast<int16_t>(v.value);
    }
    // A change of deviation or initial value alone leaves the drawn waveforms as they are; only a
    // mode change redraws them.
    if (v.mode != before.mode) se_draw_waveforms(false);
}
