// Input scripts of the result analysis's program tests: screen units (4095 across, 3071.25
// high) as device pixels of the 1024 x 768 screen, and the menu items of the command strip.
#pragma once

#include <cmath>
#include <string>

namespace restest {

// A point of the screen as a device pixel.
inline long px(double x) { return std::lround(x * 1023.0 / 4095.0); }
inline long py(double y) { return std::lround(y * 767.0 / 3071.25); }
inline std::string pick(double x, double y) {
    return "pick " + std::to_string(px(x)) + " " + std::to_string(py(y)) + "\n";
}
// The middle of an item whose box starts at x, and its help strip.
inline std::string item(double x) { return pick(x + 150, 85); }
inline std::string help_strip(double x) { return pick(x - 20, 130); }

// The titles, and the four places of the commands of an open list.
constexpr double kQuitX = 300, kSpecialX = 640, kCalculationsX = 980, kLogicTimingX = 1320, kSelectSignalsX = 1660,
                 kEditScreenX = 2000;
constexpr double kCommandX[4] = {2440, 2770, 3100, 3430};

const std::string kQuit = item(kQuitX);
const std::string kSpecial = item(kSpecialX);
const std::string kCalculations = item(kCalculationsX);
const std::string kLogicTiming = item(kLogicTimingX);
const std::string kSelectSignals = item(kSelectSignalsX);
const std::string kEditScreen = item(kEditScreenX);
const std::string kShowTime = item(kCommandX[0]);
const std::string kTraceEvent = item(kCommandX[2]);
const std::string kInsertSignal = item(kCommandX[0]);
const std::string kInsertBus = item(kCommandX[1]);
const std::string kDeleteSignal = item(kCommandX[2]);
const std::string kSwapSignal = item(kCommandX[3]);
const std::string kRedrawScreen = item(kCommandX[0]);
const std::string kZoom = item(kCommandX[1]);
const std::string kPan = item(kCommandX[2]);
const std::string kDiagramBottom = item(kCommandX[3]);
const std::string kTimeMargin = item(kCommandX[0]);
const std::string kSaveDiagram = item(kCommandX[0]);
const std::string kMakeStimuli = item(kCommandX[1]);
const std::string kStoreTestpoint = item(kCommandX[2]);
const std::string kReadTestpoint = item(kCommandX[3]);

// The local logical names of the program tests.
constexpr const char* kLocalNames = "%LOGICAL NAMES\r\ncad cadmenu\r\n%PROGRAMS\r\ncadmenu M\r\nsimresult T\r\n%&\r\n";

}  // namespace restest
