// A headless display for the layout editor tests: the build's installation on PATH (fonts,
// palette, device file), the kernel open on "FLASH" with the pcblayout palette, the screen
// views set up, and the device pixel of a board point worked out from the documented
// viewport of the drawing view (not from the kernel); a fixture with an empty board on it.
#pragma once

#include <cmath>
#include <cstdlib>
#include <string>

#include "base/lgn.h"
#include "editor_test_util.h"
#include "graphics/dialogue.h"
#include "graphics/editor/menu.h"
#include "graphics/fonts.h"
#include "graphics/forms.h"
#include "graphics/gk.h"
#include "graphics/gk_device.h"
#include "graphics/gk_display.h"
#include "graphics/help.h"
#include "graphics/tw.h"
#include "pcb/editor/pstatus.h"
#include "pcb/editor/pview.h"
#include "platform/raster/raster.h"
#include "testutil/testutil.h"

namespace edtest {

inline void reset_graphics() {
    form_reset_for_tests();
    help_reset_for_tests();
    gk_reset_for_tests();
    pixfont_free_all();
    ras_reset_for_tests();
    lgn_reset_for_tests();
    tw_reset_for_tests();
    dlg_install_hooks();
}

struct Screen {
    testutil::ScopedEnv env;
    testutil::TempDir dir{true};

    explicit Screen(const std::string& script = "") {
        const char* original = std::getenv("PATH");
        env.set("PATH", testutil::korvin_dir() + "/bin:" + (original ? original : "/usr/bin:/bin"));
        env.set("CAE_CLOCK", testutil::kFixedClock);
        env.set("FG_DISPLAY", "headless");
        testutil::write_file(dir.file("input.txt"), script);
        env.set("CAE_INPUT", dir.file("input.txt"));
        reset_graphics();
        char terminal[32] = "";
        ok = gk_read_device_ini(terminal, sizeof terminal, "pcblayout", nullptr) == 1;
        tw_show(1);
        pui_setup_screen_views();
    }
    ~Screen() { reset_graphics(); }
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    bool ok = false;
};

// The drawing viewport of view 4 in NDC and the display's scale (1023 pixels per NDC unit
// across, 767 / 0.75 up).
constexpr double kVx1 = 0.0, kVy1 = 0.0625, kVx2 = 0.84375, kVy2 = 0.65;
constexpr double kScaleX = 1023.0, kScaleY = 767.0 / 0.75;

// The device pixel of a board point while the window (x1, y1)-(x2, y2) (before widening to
// the viewport's aspect) is shown; mirrored for the non-component side.
// A window widened about its centre to the aspect of the drawing viewport.
inline void widen_to_viewport(double* x1, double* y1, double* x2, double* y2) {
    const double aspect = (kVx2 - kVx1) / (kVy2 - kVy1);
    if ((*x2 - *x1) / (*y2 - *y1) < aspect) {
        const double c = (*x1 + *x2) / 2, h = (*y2 - *y1) * aspect / 2;
        *x1 = c - h;
        *x2 = c + h;
    } else {
        const double c = (*y1 + *y2) / 2, h = (*x2 - *x1) / aspect / 2;
        *y1 = c - h;
        *y2 = c + h;
    }
}

inline void board_pixel(double bx, double by, double x1, double y1, double x2, double y2, bool mirrored,
                        int* px, int* py) {
    widen_to_viewport(&x1, &y1, &x2, &y2);
    double fx = (bx - x1) / (x2 - x1);
    if (mirrored) fx = 1.0 - fx;
    const double nx = kVx1 + fx * (kVx2 - kVx1);
    const double ny = kVy1 + (by - y1) / (y2 - y1) * (kVy2 - kVy1);
    *px = static_cast<int>(std::lround(nx * kScaleX));
    *py = static_cast<int>(std::lround(ny * kScaleY));
}

// True when a pixel within `reach` of (x, y) has palette entry `colour`.
inline bool colour_near(int x, int y, int colour, int reach = 1) {
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx)
            if (ras_get_pixel(x + dx, y + dy) == colour) return true;
    return false;
}

// Pixels of a colour in a box of device pixels.
inline int count_colour(int x1, int y1, int x2, int y2, int colour) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) n += ras_get_pixel(x, y) == colour;
    return n;
}

}  // namespace edtest

namespace edtest {

// The board point under a device pixel while the window (x1, y1)-(x2, y2) is shown (the
// inverse of board_pixel, unmirrored).
inline void pixel_board(int px, int py, double x1, double y1, double x2, double y2, double* bx, double* by) {
    widen_to_viewport(&x1, &y1, &x2, &y2);
    *bx = x1 + (px / kScaleX - kVx1) / (kVx2 - kVx1) * (x2 - x1);
    *by = y1 + (py / kScaleY - kVy1) / (kVy2 - kVy1) * (y2 - y1);
}

// The device pixel of an NDC point.
inline int ndc_x(double x) { return static_cast<int>(std::lround(x * kScaleX)); }
inline int ndc_y(double y) { return static_cast<int>(std::lround(y * kScaleY)); }

// True when one of the last n dialogue lines holds the text.
inline bool dialogue_has(const char* text, int n = 10) {
    for (int k = 0; k < n; ++k)
        if (std::string(tw_line_text(k)).find(text) != std::string::npos) return true;
    return false;
}

// The screen open and an empty board of 4000 x 3000 mils as the editor's store, shown whole.
class ScreenBoardTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        screen_ = new Screen();
        ASSERT_TRUE(screen_->ok);
        use_board(board_);
        pui_set_whole_board_window();
    }
    void TearDown() override {
        pui_remove_status_panel();
        pcb_editor().work_store = nullptr;
        delete screen_;
        menu_reset_for_tests();
        EditorTest::TearDown();
    }
    Screen* screen_ = nullptr;
    Board board_{4000, 3000};
};

}  // namespace edtest
