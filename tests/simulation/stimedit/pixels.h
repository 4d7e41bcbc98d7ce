// Device pixels of the stimuli editor's screen (1024 x 768, origin lower left) worked out
// from the documented viewports and windows, for the input scripts of the tests.
#pragma once

#include <cmath>
#include <string>

namespace sepx {

// NDC to device pixels: 1023 across, 767 / 0.75 up.
inline long px(double ndc_x) { return std::lround(ndc_x * 1023); }
inline long py(double ndc_y) { return std::lround(ndc_y * 1022.67); }
inline std::string pick(double ndc_x, double ndc_y) {
    return "pick " + std::to_string(px(ndc_x)) + " " + std::to_string(py(ndc_y)) + "\n";
}

// A menu item by its row, picked on its label: the menu view maps world 2700..3200 x
// 0..2400 onto NDC 0.84375..1 x 0..0.75.
inline std::string menu(double row, double x = 2800) {
    return pick(0.84375 + (x - 2700) / 500 * 0.15625, (row + 25) / 2400 * 0.75);
}
// Rows of the items.
constexpr double kWorking = 2250, kExit = 2200, kStimuli = 2050, kSignal = 2000, kTransition = 1950,
                 kUtilities = 1900, kGrid = 1850;
// STIMULI
constexpr double kLoad = 1650, kSelect = 1600, kCopy = 1550, kDeleteStimuli = 1500, kRenameStimuli = 1450,
                 kSaveCurrent = 1400, kSaveAll = 1350;
// SIGNAL
constexpr double kAdd = 1650, kDeleteSignal = 1600, kMoveSignal = 1550, kRenameSignal = 1500, kPack = 1450,
                 kHide = 1400, kDisplay = 1350, kDeviation = 1300;
// TRANSITION
constexpr double kToggle = 1650, kHigh = 1600, kLow = 1550, kTristate = 1500, kUndefined = 1450, kDelete1 = 1400,
                 kDeleteAll = 1350, kDeleteGroup = 1300, kClock = 1250, kCounter = 1200, kShift = 1150,
                 kIdentify = 1100, kModify = 1050, kMove = 1000, kMoveGroup = 950, kShove = 900, kShoveGroup = 850,
                 kCopyGroup = 800, kDistribution = 750;
// UTILITIES (OFF stands beside Timedsply_ON at x 3102.55) and GRID
constexpr double kMeasure = 1650, kShowTime = 1600, kTimeOn = 1550, kTimeOrigin = 1500, kPitch = 1650, kAlign = 1600;
inline std::string time_off() { return menu(1550, 3110); }

// The waveform area (NDC x 0.13125..0.825, y 0.11333..0.68) showing times start..end and
// rows first..last (y of the signal areas).
struct Window {
    double start = 0, end = 1000, first = 0, last = 25;
};
inline std::string wave(double t, double y, const Window& w = Window{}) {
    return pick(0.13125 + (t - w.start) / (w.end - w.start) * 0.69375, 0.11333 + (y - w.first) / (w.last - w.first) * 0.56667);
}
// The middle of the band of a signal of a row (N = 25 unless given).
inline double band(double row, double n = 25) { return n - row + 0.5; }
// The names area (NDC x 0 to 0.1125 at start), at y of the signal areas.
inline std::string names(double y, const Window& w = Window{}) {
    return pick(0.05, 0.11333 + (y - w.first) / (w.last - w.first) * 0.56667);
}
// The demo stimuli (demo.gsd) shows CLK on row 2 and EN on row 4 over 0 .. 500 ns: a pick
// on either at a time.
inline const Window kDemo{0, 500, 0, 25};
inline std::string clk(double t) { return wave(t, band(2), kDemo); }
inline std::string en(double t) { return wave(t, band(4), kDemo); }

// The message area right of the dialogue window's lines.
inline std::string message_area() { return "pick 850 705\n"; }
// The control panel's snap and grid fields.
inline std::string snap_field() { return "pick 82 754\n"; }
inline std::string grid_field() { return "pick 172 754\n"; }

// The list of the stimuli: line k from the top.
inline std::string list_line(int k) { return pick(0.16, 0.645 - 0.025 * (k + 0.5)); }

// The pop-up forms of the commands: k rows, upper left corner at NDC (0.53, 0.66), 0.003
// NDC a unit; row r's field lies from 60 to 95 across and from height - 19.5 - 8r to
// height - 13 - 8r, height = 26 + 8k.
inline std::string form_row(int r, double left = 0.53, double top = 0.66) {
    return pick(left + 77.5 * 0.003, top - (16.25 + 8 * r) * 0.003);
}
inline std::string form_ok(int rows, double left = 0.53, double top = 0.66) {
    return pick(left + 75 * 0.003, top - (26 + 8 * rows - 6.5) * 0.003);
}
inline std::string form_quit(int rows, double left = 0.53, double top = 0.66) {
    return pick(left + 25 * 0.003, top - (26 + 8 * rows - 6.5) * 0.003);
}

// The backup question at start-up: NO.
inline std::string backup_no() { return "pick 706 421\n"; }

}  // namespace sepx
