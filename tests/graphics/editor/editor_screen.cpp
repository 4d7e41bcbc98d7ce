// The editor tests' display session.
#include "editor_screen.h"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "graphics/gk.h"

namespace edtest {

namespace {

// A view number with its world window and its NDC viewport, each stored as lower-left x, y then
// upper-right x, y.
struct ViewBox {
    int number;
    float window[4];
    float viewport[4];
};

const ViewBox kViews[] = {
    {kMenuView, {2700, 550, 3200, 2400}, {0.84375f, 0.171875f, 1.0f, 0.75f}},
    {kStripView, {0, 1909.188f, 2700, 2045}, {0, 0.65386f, 0.84375f, 0.69630f}},
    {kHelpView, {0, 0, 1, 0.7071051f}, {0, 0, 0.84375f, 0.59662f}},
    {kOtherView, {2700, 550, 3200, 2400}, {0.1f, 0.0f, 0.25625f, 0.578125f}},
};

// Gives null for a view number not in kViews.
const ViewBox* find_view(int n) {
    for (const ViewBox& v : kViews)
        if (v.number == n) return &v;
    return nullptr;
}

}  // namespace

void device_point(int view, double x, double y, int* dx, int* dy) {
    const ViewBox* v = find_view(view);
    double nx = x, ny = y;
    // A view not in the table passes x and y through as NDC. For the menu view, x 2800 gives (2800
    // - 2700) x 0.15625 / 500 + 0.84375 = 0.875 NDC, which rounds to pixel 895.
    if (v) {
        nx = (x - v->window[0]) * ((v->viewport[2] - v->viewport[0]) / (v->window[2] - v->window[0])) + v->viewport[0];
        ny = (y - v->window[1]) * ((v->viewport[3] - v->viewport[1]) / (v->window[3] - v->window[1])) + v->viewport[1];
    }
    *dx = static_cast<int>(std::lround(nx * 1023.0));
    *dy = static_cast<int>(std::lround(ny * 767.0 / 0.75));
}

std::string pick(int view, double x, double y) {
    int dx, dy;
    device_point(view, x, y, &dx, &dy);
    return "pick " + std::to_string(dx) + " " + std::to_string(dy) + "\n";
}

EditorScreen::EditorScreen(const std::string& script) : dlgtest::Display(script) {
    menu_reset_for_tests();
    for (const ViewBox& v : kViews) {
        gk_set_window(v.number, v.window);
        gk_set_viewport(v.number, v.viewport);
    }
    // Lets view 4 take input before the help view, so picks there report the menu window's world
    // points.
    gk_set_input_priority(kOtherView, -1, 1);
}

EditorScreen::~EditorScreen() { menu_reset_for_tests(); }

BellCounter::BellCounter() { testing::internal::CaptureStdout(); }

BellCounter::~BellCounter() { count(); }

// The first call ends the stdout capture and caches the BEL count. Later calls and the destructor
// return that cached count, so bells rung after it are not counted.
int BellCounter::count() {
    if (!done_) {
        std::string out = testing::internal::GetCapturedStdout();
        bells_ = static_cast<int>(std::count(out.begin(), out.end(), '\a'));
        done_ = true;
    }
    return bells_;
}

}  // namespace edtest
