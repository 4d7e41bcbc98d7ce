// Drawing of the stimuli editor's areas, each into a retained segment of its own, so that
// commands can hide and redraw parts. A routine with a flag first recomputes its area's
// window from the current stimuli when the flag is set. Areas are cleared with colour
// index 0; lines, texts and marks use colour index 1.
#pragma once

#include <vector>

struct Stimuli;
struct StimuliSignal;

// One piece of a waveform, in times and y of the signal areas.
struct SeWavePiece {
    enum Kind { LINE, X_SPAN, Z_SPAN } kind;
    std::vector<double> points;  // LINE: time, y pairs, at most SE_POLYLINE_POINTS of them
    double from, to;             // the spans' times
};

// Points of one drawn polyline; a longer waveform is a chain of polylines joined end to
// end.
constexpr int SE_POLYLINE_POINTS = 499;

// The pieces of a signal's waveform inside the time window start..end, its band's base at
// y = base: levels 0 at the base, 1 at base + 1, Z at base + 0.5; X fills the band.
std::vector<SeWavePiece> se_waveform_pieces(const StimuliSignal* signal, double start, double end, double base);

// The overview axis and its labels; max_changed recomputes its window first.
void se_draw_overview(bool max_changed);
// The time-window scale and its labels.
void se_draw_scale(bool recompute);
// The scroll strip: outline, a mark per signal, the thumb when not every row is shown.
void se_draw_scroll(bool recompute);
// The signal marks (the splitter): outline, the bands filled when the window starts at 0.
void se_draw_marks(bool recompute);
// The stimuli's name in its box.
void se_draw_stimuli_name();
// Every signal's name whose band is at least partly shown, each in its own segment.
void se_draw_names(bool recompute);
// Deletes the drawn names of the current stimuli's signals.
void se_delete_names();
// Every waveform into the waveform segment, then the grid and the time display when they
// are on.
void se_draw_waveforms(bool recompute);
// Overlays drawn in exclusive-or mode over the waveforms, so that they can be taken away
// again: open starts drawing one (its old image taken away, the waveform area selected,
// colour index 1); the caller closes the segment. Remove takes its image away; the segment
// number stays.
void se_overlay_open(int* segment);
void se_overlay_remove(int* segment);
// The grid (exclusive-or), or its segment hidden when the grid is off.
void se_draw_grid();
void se_hide_grid();
// The areas that follow the windows: scale, overview, waveforms, marks, scroll strip and
// names.
void se_draw_views();
// Everything of the drawing areas: the views, the stimuli's name and the labels.
void se_draw_drawing();
// Makes a stimuli of the list current: its stored defaults become the working defaults,
// its stored windows the windows of the areas, and everything is drawn again.
void se_make_current(Stimuli* stimuli);
