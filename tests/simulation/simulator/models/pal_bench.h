// A bench for the registered programmable parts: an IC of PAL, PAL22V10 or GAL with a source
// on every input pin and a sink on its outputs, its model group and its content file read,
// and changes applied one at a time.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "model_bench.h"
#include "simulation/common/queue_record.h"
#include "simulation/simulator/component_type.h"

namespace modeltest {

class ProgBench : public ModelBench {
protected:
    // The IC (element 1, instance "U1"), sources 2 .. inputs + 1, the sink. The content file
    // "c.jed" is written from `jedec` and read as JEDEC unless `jedec` is empty (no user group).
    // `type`, when given, makes the IC's component type in the new run.
    Element* build(const char* model, const std::string& group, int inputs, int outputs, const std::string& jedec,
                   ComponentType* (*type)() = nullptr) {
        run_of(inputs + 2);
        Element* e = device(model, 1, inputs, outputs, "U1");
        if (type) e->component_type = type();
        for (int k = 1; k <= inputs; ++k) simtest::link(source(k + 1, 1), 1, e, -k);
        Element* k = sink(inputs + 2, outputs);
        for (int p = 1; p <= outputs; ++p) simtest::link(e, p, k, -p);
        read_model_group(e, group);
        if (!jedec.empty()) {
            testutil::write_file("c.jed", jedec);
            read_user_group(e, "0 0 C.JED JEDEC");
        }
        inputs_ = inputs;
        outputs_ = outputs;
        return e;
    }
    void start(Element* e) {
        e->cls->initial_evaluation(e);
        sim_run().start_time = 0.5;
    }
    // Each change comes 20 after the one before.
    void apply(const std::vector<std::pair<int, int>>& changes) {
        for (const auto& [pin, level] : changes) {
            simtest::drive(sim_element(1 - pin), 1, level, 1.0, 0.25);
            simtest::run_until(sqs_now() + 20.0);
        }
    }
    // Every input pin to 0.
    void all_low() {
        for (int k = 1; k <= inputs_; ++k) apply({{-k, 0}});
    }
    // The level of each output pin: its newest transition's, or the pin's when it has none.
    std::vector<int> outputs(Element* e) const {
        std::vector<int> v;
        for (int p = 1; p <= outputs_; ++p) {
            int level = newest_level(e, p);
            v.push_back(level >= 0 ? level : elem_pin_level_with_z(e, p));
        }
        return v;
    }
    // A change of input pin `pin` to `level`, `delay` after now.
    struct Timed {
        int pin;
        int level;
        double delay;
    };
    // Drives the changes and runs on 40 past now; whether a report titled `title` was
    // written meanwhile.
    bool reported(const std::vector<Timed>& changes, const char* title) {
        simtest::messages().clear();
        double now = sqs_now();
        for (const Timed& c : changes) simtest::drive(sim_element(1 - c.pin), 1, c.level, c.delay, 0.25);
        simtest::run_until(now + 40.0);
        return simtest::messages().find(title) != std::string::npos;
    }
    // The delay-table row of the newest transition of an output pin; -1 when there is none.
    static int newest_row(int pin) {
        std::vector<QueueRecord> records = simtest::records_of(1, pin);
        return records.empty() ? -1 : static_cast<int>((static_cast<uint32_t>(records.back().record_word) >> 25) & 0x7Fu);
    }

    int inputs_ = 0;
    int outputs_ = 0;
};

}  // namespace modeltest
