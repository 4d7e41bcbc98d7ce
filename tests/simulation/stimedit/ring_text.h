// Signals written as text for the tests of the transition edits: "0@0 1@100 X@250/2" is a
// signal whose transitions are 0 at 0 ns, 1 at 100 ns and X at 250 ns with deviation 2 (the
// others 1). Values are 0, 1, X and Z.
#pragma once

#include <sstream>
#include <string>

#include "simulation/stimedit/geometry.h"
#include "simulation/stimedit/stimuli.h"

namespace ringtext {

inline int value_of(char c) { return c == 'X' ? SE_UNDEFINED : c == 'Z' ? SE_TRISTATE : c - '0'; }

// A new signal (deviation 1) holding the transitions of the text, in the order written.
inline StimuliSignal* signal(const std::string& text, const char* name = "S") {
    StimuliSignal* s = se_signal_new(name, 1.0, 0);
    ring_clear(s->transitions, RING_DISPOSE);
    std::istringstream in(text);
    std::string item;
    while (in >> item) {
        double mean = 0.0, deviation = 1.0;
        size_t at = item.find('@'), slash = item.find('/');
        mean = std::stod(item.substr(at + 1, slash == std::string::npos ? std::string::npos : slash - at - 1));
        if (slash != std::string::npos) deviation = std::stod(item.substr(slash + 1));
        se_transition_append(s, value_of(item[0]), mean, deviation);
    }
    return s;
}

// The transitions of a signal in the same form.
inline std::string text(const StimuliSignal* s) {
    std::string out;
    for (StimuliTransition* t = se_first_transition(s); t; t = se_next_transition(t)) {
        if (!out.empty()) out += ' ';
        out += std::string(se_value_text(t->value)) + "@" + se_time_label(t->mean);
        if (t->deviation != 1.0f) out += "/" + se_time_label(t->deviation);
    }
    return out;
}

// The n-th transition (from 0).
inline StimuliTransition* nth(const StimuliSignal* s, int n) {
    StimuliTransition* t = se_first_transition(s);
    while (t && n-- > 0) t = se_next_transition(t);
    return t;
}

// Frees the signal when it goes out of scope.
struct Owned {
    StimuliSignal* s;
    explicit Owned(const std::string& transitions) : s(signal(transitions)) {}
    ~Owned() { se_signal_free(s); }
};

}  // namespace ringtext
