// The stimuli editor's program state.
#include "simulation/stimedit/state.h"

#include <cstdio>

#include "base/handover.h"
#include "base/mem.h"
#include "graphics/forms.h"

namespace {

// The one editor state of the process, reached through se_editor().
SeEditor g_editor;

void fresh_state() {
    // Value-initialising first clears every field; only the defaults below are non-zero.
    g_editor = SeEditor{};
    g_editor.default_value = 0;
    g_editor.default_deviation = 1.0;
    g_editor.split = 0.1125;
    g_editor.mode = SE_MODE_BW;
    std::snprintf(g_editor.instance, sizeof g_editor.instance, "1");
    // The handover file name is derived from the same instance "1".
    ho_file_name(g_editor.handover, sizeof g_editor.handover, "1");
}

// Defined after g_editor in this file, so the state exists before this sets its defaults.
struct EditorInit {
    EditorInit() { fresh_state(); }
} g_editor_init;

}  // namespace

SeEditor& se_editor() { return g_editor; }

void se_reset_for_tests() {
    // The icons of the control panel's fields are the editor's; the form is the kernel's.
    if (g_editor.panel && g_editor.panel->fields)
        for (FormField* f = ring_first_as<FormField>(g_editor.panel->fields); f; f = ring_first_as<FormField>(f))
            form_free_lines(&f->line_items);
    if (g_editor.list) {
        // Each stimuli is freed first, then the list's own ring node.
        ring_for_each<Stimuli>(g_editor.list, [](Stimuli* s) { se_stimuli_free(s); });
        mem_dispose(g_editor.list);
    }
    fresh_state();
}

void se_append_stimuli(Stimuli* stimuli) {
    // The list is made on first use; a null stimuli still makes the list but adds nothing.
    if (!g_editor.list) g_editor.list = ring_new();
    if (g_editor.list && stimuli) ring_insert_before(stimuli, g_editor.list);
}
