// Shared set-up of the dialogue tests: the installation on PATH and a headless display session.
#include "dialogue_support.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#include "base/lgn.h"
#include "graphics/backup.h"
#include "graphics/dialogue.h"
#include "graphics/fonts.h"
#include "graphics/forms.h"
#include "graphics/gk.h"
#include "graphics/help.h"
#include "graphics/tw.h"
#include "platform/raster/raster.h"
#include "testutil/graphics_session.h"

namespace dlgtest {

// The installation's bin goes first on PATH, with /usr/bin:/bin used when PATH is unset. Cached
// logical names are dropped so they are looked up again under the new PATH.
void use_installation(testutil::ScopedEnv& env) {
    const char* original = std::getenv("PATH");
    env.set("PATH", testutil::korvin_dir() + "/bin:" + (original ? original : "/usr/bin:/bin"));
    env.set("CAE_CLOCK", testutil::kFixedClock);
    lgn_reset_for_tests();
}

void reset_all() { testutil::reset_graphics(); }

// The installation and reset come before gk_open_kernel, which must succeed with 1.
Kernel::Kernel() {
    use_installation(env);
    reset_all();
    EXPECT_EQ(gk_open_kernel(), 1);
}

Kernel::~Kernel() { reset_all(); }

// The script file, CAE_INPUT and FG_DISPLAY are all set before the headless display opens.
Display::Display(const std::string& script) {
    use_installation(env);
    reset_all();
    testutil::write_file(dir.file("input.txt"), script);
    env.set("CAE_INPUT", dir.file("input.txt"));
    env.set("FG_DISPLAY", "headless");
    EXPECT_TRUE(testutil::open_headless_display("dlgtest"));
}

Display::~Display() { reset_all(); }

int Display::pixel(int x, int y) const { return ras_get_pixel(x, y); }

// The current transformation number, or 0 when none is selected, is restored after the conversion.
// The result is rounded to the nearest pixel, so 511.46 gives 511.
void Display::device(int t, double x, double y, int* dx, int* dy) const {
    NormalisationTransformation* old = gk_state().current_transformation;
    int keep = old ? old->number : 0;
    gk_select_transformation(t);
    float fx, fy;
    gk_transform_point(&fx, &fy, x, y, GK_WORLD_TO_DEVICE);
    gk_select_transformation(keep);
    *dx = static_cast<int>(std::lround(fx));
    *dy = static_cast<int>(std::lround(fy));
}

}  // namespace dlgtest
