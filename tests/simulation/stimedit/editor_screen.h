// The stimuli editor on a headless display inside the test: the build's installation on
// PATH, the display opened as the program opens it, the menus installed and a current
// stimuli of the test's making. A command handler then runs against an input script that
// must end with a pick in the menu area (which ends the command), and the test reads the
// data and the dialogue window's lines directly.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "base/lgn.h"
#include "graphics/dialogue.h"
#include "graphics/editor/menu.h"
#include "graphics/fonts.h"
#include "graphics/forms.h"
#include "graphics/gk.h"
#include "graphics/help.h"
#include "graphics/tw.h"
#include "platform/raster/raster.h"
#include "simulation/stimedit/commands.h"
#include "simulation/stimedit/editor.h"
#include "simulation/stimedit/gencmds.h"
#include "simulation/stimedit/state.h"
#include "simulation/stimedit/stimuli.h"
#include "testutil/testutil.h"

namespace setest {

inline void reset_all() {
    se_reset_for_tests();
    se_reset_generator_settings();
    menu_reset_for_tests();
    form_reset_for_tests();
    help_reset_for_tests();
    gk_reset_for_tests();
    pixfont_free_all();
    ras_reset_for_tests();
    lgn_reset_for_tests();
    tw_reset_for_tests();
}

class EditorScreen {
public:
    // The script is the whole input of the display.
    explicit EditorScreen(const std::string& script) {
        const char* original = std::getenv("PATH");
        env_.set("PATH", testutil::korvin_dir() + "/bin:" + (original ? original : "/usr/bin:/bin"));
        env_.set("CAE_CLOCK", testutil::kFixedClock);
        env_.set("FG_DISPLAY", "headless");
        testutil::write_file(dir_.file("input.txt"), script);
        env_.set("CAE_INPUT", dir_.file("input.txt"));
        reset_all();
        ok = se_open_display();
        // The dialogue window keeps its lines when a command ends, for the test to read.
        if (gk_state().current) gk_state().current->ops.tw_clear = nullptr;
        se_install_menu();
        stimuli = se_stimuli_new("t", 1.0, 0);
        stimuli->modified = false;
        se_append_stimuli(stimuli);
        se_editor().current = stimuli;
    }
    ~EditorScreen() { reset_all(); }
    EditorScreen(const EditorScreen&) = delete;
    EditorScreen& operator=(const EditorScreen&) = delete;

    // A signal of a row holding "0@0"; its transitions are the test's to add.
    StimuliSignal* add(const char* name, double row) {
        StimuliSignal* g = se_signal_new(name, 1.0, 0);
        g->row = static_cast<float>(row);
        ring_insert_before(g, stimuli->signals);
        return g;
    }

    // Draws the screen, then runs the handler of a menu item as the command loop would.
    void run(int item) {
        se_draw_screen();
        MenuItem* it = &se_menu_items()[item];
        menu_state().current_item = it;
        it->handler();
    }

    // True when one of the dialogue window's lines is the text.
    static bool shown(const std::string& text) {
        for (int k = 0; k < 40; ++k)
            if (text == tw_line_text(k)) return true;
        return false;
    }
    // The numbers after a prefix on the lines that begin with it, oldest first.
    static std::vector<double> numbers_after(const std::string& prefix) {
        std::vector<double> out;
        for (int k = 39; k >= 0; --k) {
            std::string l = tw_line_text(k);
            if (l.compare(0, prefix.size(), prefix) == 0) out.push_back(std::atof(l.c_str() + prefix.size()));
        }
        return out;
    }

    bool ok = false;
    Stimuli* stimuli = nullptr;

private:
    testutil::ScopedEnv env_;
    testutil::TempDir dir_{true};
};

}  // namespace setest
