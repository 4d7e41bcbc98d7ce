// A headless display with the layout editor's fixed views, for the editor framework tests.
#pragma once

#include <string>

#include "dialogue_support.h"
#include "graphics/editor/menu.h"

namespace edtest {

// View 1 is the layout editor's menu column, 3 its message strip and 20 the help area. View 4
// shows the same world window as the menu view in another place of the screen (and takes
// input before view 20), so a pick there has the world point of a menu item.
constexpr int kMenuView = 1;
constexpr int kStripView = 3;
constexpr int kOtherView = 4;
constexpr int kHelpView = 20;

// Device pixel (rounded) of a world point of one of the views above, worked out from their
// windows and viewports and the 1024 x 768 headless screen (NDC 1.0 x 0.75 onto pixels
// 0..1023 x 0..767), so that scripts can be written before the display opens.
void device_point(int view, double x, double y, int* dx, int* dy);
// Script line for a pick at the device pixel of a world point of a view.
std::string pick(int view, double x, double y);

// The display session: scratch directory, the script, the views.
struct EditorScreen : dlgtest::Display {
    explicit EditorScreen(const std::string& script = "");
    ~EditorScreen();
};

// Counts the bells rung while it lives (the display's bell writes BEL on standard output).
class BellCounter {
public:
    BellCounter();
    ~BellCounter();
    int count();

private:
    bool done_ = false;
    int bells_ = 0;
};

}  // namespace edtest
