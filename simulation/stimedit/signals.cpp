// Rows and order of a stimuli's signals.
#include "simulation/stimedit/signals.h"

#include <algorithm>
#include <cmath>

#include "simulation/stimedit/geometry.h"

// Example: N = 20 and y = 14.5 give r = 5.5, inside the band 5 < r < 6 of the signal on row 6.
double se_picked_row(const Stimuli* stimuli, double y) { return se_scroll_range(stimuli) - y; }

double se_even_row(double r) {
    // Row 0 would lie above the top of the signal areas, out of sight and out of reach.
    return std::max(2.0, 2.0 * std::floor((r + 1.0) / 2.0));
}

void se_place_new_signal(Stimuli* stimuli, StimuliSignal* signal, bool has_position, double r) {
    StimuliSignal* first = se_first_signal(stimuli);
    // In an empty stimuli the first signal takes the even row of r itself.
    if (has_position && !first) {
        signal->row = static_cast<float>(se_even_row(r));
        ring_insert_before(signal, stimuli->signals);
        return;
    }
    if (has_position)
        for (StimuliSignal* s = first; s; s = se_next_signal(s))
            if (s->row > r) {
                // The new signal takes over that row, and the loop below moves it and every later
                // signal down 2 rows, keeping the gaps between them.
                signal->row = s->row;
                ring_insert_before(signal, s);
                for (StimuliSignal* t = s; t; t = se_next_signal(t)) t->row += 2.0f;
                return;
            }
    StimuliSignal* last = stimuli->signals ? ring_last_as<StimuliSignal>(stimuli->signals) : nullptr;
    // Without a position the new signal goes 2 rows below the last, even when there are gaps
    // higher up.
    signal->row = last ? last->row + 2.0f : 2.0f;
    ring_insert_before(signal, stimuli->signals);
}

void se_move_signal_to(Stimuli* stimuli, StimuliSignal* signal, double r) {
    // Unlinking first keeps the moved signal out of the searches and the renumbering below.
    ring_unlink(signal);
    double target = se_even_row(r);
    signal->row = static_cast<float>(target);
    for (StimuliSignal* s = se_first_signal(stimuli); s; s = se_next_signal(s))
        if (target - 0.1 < s->row && s->row < target + 2.0) {
            ring_insert_before(signal, s);
            double row = target;
            // The increment comes first, so the found signal gets T + 2 and the later ones follow
            // 2 apart: with rows 6 and 10 and T = 6 they become 8 and 10.
            for (StimuliSignal* t = s; t; t = se_next_signal(t)) t->row = static_cast<float>(row += 2.0);
            return;
        }
    // With no signal on row T, the moved signal keeps its row T and only its place in the order is
    // chosen; nothing is renumbered.
    for (StimuliSignal* s = se_first_signal(stimuli); s; s = se_next_signal(s))
        if (s->row > target) {
            ring_insert_before(signal, s);
            return;
        }
    ring_insert_before(signal, stimuli->signals);
}

bool se_pack_signals(Stimuli* stimuli) {
    bool changed = false;
    float row = 2.0f;
    for (StimuliSignal* s = se_first_signal(stimuli); s; s = se_next_signal(s), row += 2.0f) {
        if (s->row != row) changed = true;
        s->row = row;
    }
    return changed;
}

void se_row_window_after_add(const Stimuli* stimuli, double* first, double* last) {
    StimuliSignal* bottom = stimuli->signals ? ring_last_as<StimuliSignal>(stimuli->signals) : nullptr;
    if (!bottom) return;
    double n = se_scroll_range(stimuli);
    // The shown rows reach down to n - first (as picked rows).
    if (!(bottom->row > n - *first)) return;
    double height = *last - *first;
    // Example: n = 20, window 4..14, last row 18 > 16: the window becomes 1..11, and se_place_span
    // keeps it within 0..n.
    SeSpan rows = se_place_span({n - (bottom->row + 1.0), n - (bottom->row + 1.0) + height}, 0.0, n);
    *first = rows.lo;
    *last = rows.hi;
}

std::vector<StimuliSignal*> se_signals_between(const Stimuli* stimuli, double r1, double r2) {
    double lo = std::min(r1, r2), hi = std::max(r1, r2);
    std::vector<StimuliSignal*> out;
    for (StimuliSignal* s = se_first_signal(stimuli); s; s = se_next_signal(s))
        if (lo < s->row - 1.0 && s->row < hi) out.push_back(s);
    return out;
}

std::vector<StimuliSignal*> se_signals_spanned(const Stimuli* stimuli, double r1, double r2) {
    double upper = std::min(r1, r2), lower = std::max(r1, r2);
    std::vector<StimuliSignal*> out;
    StimuliSignal* s = se_first_signal(stimuli);
    while (s && s->row < upper) s = se_next_signal(s);
    for (; s && s->row - 1.0 < lower; s = se_next_signal(s)) out.push_back(s);
    return out;
}
