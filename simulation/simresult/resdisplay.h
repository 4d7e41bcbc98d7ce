// How the timing diagram is set up: its time windows, the layout of diagram and dialogue
// lines, and the testpoints it shows (signals and buses, in display order). The display
// defaults file keeps them per design between runs of the analysis.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/ring.h"
#include "simulation/simresult/resnet.h"

// One row of the diagram: a signal, or a bus of signals.
struct ResTestpoint : RingNode {
    std::string name;
    bool bus = false;
    int32_t signal = 0;                  // a signal testpoint: its signal element
    std::vector<int32_t> bits;           // a bus: bits[k] is the signal element of bit k
    std::vector<std::string> bit_names;  // a bus: bit_names[k] is that signal's name
    bool by_signal_name = false;         // defined by a signal's name
};

struct ResDisplay {
    double window[2] = {0.0, 1.0};       // time window: start, stop (ns); its transitions load
    double second[2] = {0.0, 1.0};       // a second window, kept and clipped with the others
    double shown[2] = {0.0, 1.0};        // the range drawn
    int32_t layout_set = 0;              // 1 when the user has set the diagram's lower edge
    int32_t bottom = 600;                // the diagram's lower edge (screen units)
    int32_t dialogue_lines = 3;          // dialogue lines below the diagram
    RingNode* testpoints = nullptr;      // ResTestpoint in display order
};

// Limits of the layout values that a defaults file may set.
constexpr int32_t RES_BOTTOM_LOWEST = 600;
constexpr int32_t RES_BOTTOM_HIGHEST = 2920;
constexpr int32_t RES_DIALOGUE_FEWEST = 2;
constexpr int32_t RES_DIALOGUE_MOST = 28;

ResDisplay& res_display();
// The defaults for a result of a span: every window from 0 over the initial width
// (resrun_initial_window), no layout set, 3 dialogue lines, no testpoints.
void resdisplay_reset(ResDisplay& d, double span);
// Frees the testpoints (the display is left without any).
void resdisplay_free(ResDisplay& d);

int resdisplay_testpoint_count(const ResDisplay& d);
// The testpoint of a name; null when there is none.
ResTestpoint* resdisplay_find(const ResDisplay& d, const std::string& name);
// Appends a signal testpoint for a signal element, or a bus of signal elements (bits[k]
// bit k). Null when memory ran out.
ResTestpoint* resdisplay_add_signal(ResDisplay& d, const ResultNetwork& net, int32_t element, bool by_name);
ResTestpoint* resdisplay_add_bus(ResDisplay& d, const ResultNetwork& net, const std::string& name,
                                 const std::vector<int32_t>& bits);
