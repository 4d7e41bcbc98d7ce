// How the timing diagram is set up: its time windows, the layout of diagram and dialogue
// lines, and the testpoints it shows (signals, component outputs and buses, in display
// order) with the transitions loaded for the time window. The display defaults file keeps
// the set-up per design between runs of the analysis.
//
// Times of the display are those of the run: 0 is the run's start, the span its end. The
// result records carry absolute times (the settling before the start included); the loading
// subtracts the run's start time from every record time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/ring.h"
#include "simulation/simresult/resnet.h"

// Values of a signal in the result and on the screen.
enum ResValue : uint8_t {
    RES_LOW = 0,
    RES_HIGH = 1,
    RES_X = 2,
    RES_Z = 3,
    RES_N = 4,      // no value: before a signal's first record, and any value a record
                    // cannot have
};
// A record's level as a value: 0 to 3 as they are, anything else N.
uint8_t res_value(uint8_t level);

// One transition of a testpoint inside the loaded time window.
struct ResWave : RingNode {
    double time;                // mean time (ns from the run's start)
    uint8_t old_value;          // signal testpoints
    uint8_t new_value;
    int32_t record;             // the result record, for cause chains and traces
    float variance;             // of the time
    std::string text;           // a bus: the value text after the transition
};

// One row of the diagram: a signal, a component's output, or a bus of signals.
struct ResTestpoint : RingNode {
    std::string name;
    bool bus = false;
    int32_t signal = 0;                  // a signal testpoint: its signal element
    int32_t component = 0;               // a component-output testpoint: the component
    int32_t pin = 0;                     // and its output pin
    std::vector<int32_t> bits;           // a bus: bits[k] is the signal element of bit k
    std::vector<std::string> bit_names;  // a bus: bit_names[k] is that signal's name
    bool by_signal_name = false;         // defined by a signal's name
    std::vector<ResWatch> watch;         // the records that feed it: [k] bit k, [0] the signal
    // The loaded time window:
    uint8_t start_value = RES_N;         // the value at the time window's start (not a bus)
    std::string start_text;              // a bus: its value text there
    RingNode* waves = nullptr;           // ResWave in time order
    int segment = 0;                     // the segment of its name on the display, 0 none
};

struct ResDisplay {
    double window[2] = {0.0, 1.0};       // time window: start, stop (ns); its transitions load
    double second[2] = {0.0, 1.0};       // a second window, kept and clipped with the others
    double shown[2] = {0.0, 1.0};        // the range drawn
    int32_t layout_set = 0;              // 1 when the user has set the diagram's lower edge
    int32_t bottom = 600;                // the diagram's lower edge (screen units)
    int32_t dialogue_lines = 3;          // dialogue lines below the diagram
    RingNode* testpoints = nullptr;      // ResTestpoint in display order
    // What was loaded last: the range, and whether the loaded transitions still belong to the
    // testpoints (a change of the testpoints asks for a new loading).
    double loaded[2] = {0.0, 0.0};
    bool loaded_valid = false;
};

// Limits of the diagram's lower edge (the edge set by the user or a defaults file), so that
// a row always fits above it, and of the dialogue lines below the diagram.
constexpr int32_t RES_BOTTOM_LOWEST = 600;
constexpr int32_t RES_BOTTOM_HIGHEST = 2840;
constexpr int32_t RES_DIALOGUE_FEWEST = 2;
constexpr int32_t RES_DIALOGUE_MOST = 28;

ResDisplay& res_display();
// The defaults for a result of a span: every window from 0 over the initial width
// (resrun_initial_window), no layout set, 3 dialogue lines, no testpoints.
void resdisplay_reset(ResDisplay& d, double span);
// Frees the testpoints with their transitions (the display is left without any).
void resdisplay_free(ResDisplay& d);

int resdisplay_testpoint_count(const ResDisplay& d);
// The testpoint of a name; null when there is none.
ResTestpoint* resdisplay_find(const ResDisplay& d, const std::string& name);
// The bus testpoint of a name; null when there is none.
ResTestpoint* resdisplay_find_bus(const ResDisplay& d, const std::string& name);

// New testpoints go in front of place, or at the end when place is null. They are watched
// as resnet_watch says. Each returns null (nothing added) when an element is not what it
// should be or memory ran out; each asks for a new loading.
// A signal testpoint of a signal element, named by the signal.
ResTestpoint* resdisplay_add_signal(ResDisplay& d, const ResultNetwork& net, int32_t element, bool by_name,
                                    ResTestpoint* place = nullptr);
// A component-output testpoint: records of the component at that output pin feed it.
ResTestpoint* resdisplay_add_output(ResDisplay& d, const ResultNetwork& net, const std::string& name,
                                    int32_t component, int32_t pin, ResTestpoint* place = nullptr);
// A bus of signal elements (bits[k] bit k); at least one bit.
ResTestpoint* resdisplay_add_bus(ResDisplay& d, const ResultNetwork& net, const std::string& name,
                                 const std::vector<int32_t>& bits, ResTestpoint* place = nullptr);
// Unlinks and frees a testpoint with its name segment (the name stays on the screen until
// the next redraw).
void resdisplay_remove(ResDisplay& d, ResTestpoint* t);
// Frees the loaded transitions of a testpoint.
void resdisplay_clear_waves(ResTestpoint* t);
// Exchanges the places of two testpoints in the list.
void resdisplay_swap(ResDisplay& d, ResTestpoint* a, ResTestpoint* b);

// The testpoint list as the testpoint files and the defaults file write it, one line each
// ending in a line feed: "0 <name>" for a signal or a component output, "<highest bit>
// <name>" for a bus followed by its bit signals' names from the highest bit down to bit 0.
std::string resdisplay_testpoint_lines(const ResDisplay& d);
