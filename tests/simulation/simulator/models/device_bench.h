// A device on the model bench with one source per input and one sink for its outputs, and
// steps that change one input at a time and then let the run go on.
#pragma once

#include <string>
#include <vector>

#include "model_bench.h"
#include "simulation/simulator/sqs.h"

namespace modeltest {

class DeviceBench : public ModelBench {
protected:
    // Element 1 of `model` with the group read, its input -k driven by element k + 1 and its
    // outputs received by element inputs + 2; initial evaluation done.
    Element* build_device(const char* model, int inputs, int outputs, const std::string& group) {
        run_of(inputs + 2);
        Element* d = device(model, 1, inputs, outputs, "U1");
        for (int k = 1; k <= inputs; ++k) simtest::link(source(k + 1, 1), 1, d, -k);
        Element* k = sink(inputs + 2, outputs);
        for (int p = 1; p <= outputs; ++p) simtest::link(d, p, k, -p);
        if (!group.empty()) read_model_group(d, group);
        d->cls->initial_evaluation(d);
        return d;
    }
    // Input `pin` (negative) changes to `level` one time unit on; the run goes on 1.5 units.
    static void set(int pin, int level) {
        simtest::drive(sim_element(1 - pin), 1, level, 1.0, 0.25);
        simtest::run_until(sqs_now() + 1.5);
    }
    // Several inputs, one after the other.
    static void set_all(const std::vector<std::pair<int, int>>& changes) {
        for (const auto& [pin, level] : changes) set(pin, level);
    }
    // The newest levels of outputs first .. last (-1 where none).
    static std::vector<int> outputs(Element* d, int first, int last) {
        std::vector<int> v;
        for (int p = first; p <= last; ++p) v.push_back(newest_level(d, p));
        return v;
    }
};

}  // namespace modeltest
