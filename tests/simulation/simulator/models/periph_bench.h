// A bench for the peripheral chip models: one device (element 1) whose every input is an
// output of a source (element 2, output k on input -k) and whose every output reaches a sink
// (element 3). Inputs are set one at a time, each a time unit after the one before.
#pragma once

#include <string>
#include <vector>

#include "model_bench.h"

namespace modeltest {

class PeriphBench : public ModelBench {
protected:
    // Builds the device of `model` with its pins, runs its initial evaluation at time 0 and
    // ends settling at 0.5, so that warnings and timing checks count from then on.
    void build(const char* model, int inputs, int outputs) {
        run_of(3);
        dev_ = device(model, 1, inputs, outputs, "U1");
        src_ = source(2, inputs, "S");
        Element* k = sink(3, outputs, "K");
        for (int pin = 1; pin <= inputs; ++pin) simtest::link(src_, pin, dev_, -pin);
        for (int pin = 1; pin <= outputs; ++pin) simtest::link(dev_, pin, k, -pin);
        sim_run().hooks.console = capture_console;
        console().clear();
        dev_->cls->initial_evaluation(dev_);
        simtest::run_until(0.5);
        sim_run().start_time = 0.5;
    }
    // Input `pin` (negative) to `level` one time unit from now; the run stands at that time.
    void set(int pin, int level) {
        simtest::drive(src_, -pin, level, 1.0, 0.0);
        simtest::run_until(sqs_now() + 1.0);
    }
    // Lets `time` pass with no input changing.
    void wait(double time) { simtest::run_until(sqs_now() + time); }
    // Several inputs, one after the other.
    void set_all(const std::vector<std::pair<int, int>>& levels) {
        for (auto [pin, level] : levels) set(pin, level);
    }
    // The eight data inputs -1 .. -8 to the bits of `byte`.
    void set_data(int byte) {
        for (int n = 0; n < 8; ++n) set(-(n + 1), (byte >> n) & 1);
    }
    // The newest level of output `pin`, Z kept; -1 when the output was never driven.
    int out(int pin) { return newest_level(dev_, pin); }
    // The level of output `pin`: an output never driven stands at X.
    int level(int pin) { return out(pin) < 0 ? LEVEL_X : out(pin); }
    // The data outputs 1 .. 8 as a byte; -1 when one of them is not 0 or 1.
    int data_out() {
        int byte = 0;
        for (int n = 0; n < 8; ++n) {
            int level = out(n + 1);
            if (level != LEVEL_LOW && level != LEVEL_HIGH) return -1;
            byte |= level << n;
        }
        return byte;
    }
    // True when every data output 1 .. 8 stands at `level`.
    bool data_all(int level) {
        for (int n = 1; n <= 8; ++n) {
            if (out(n) != level) return false;
        }
        return true;
    }

    static std::string& console() {
        static std::string text;
        return text;
    }
    static void capture_console(const char* text) { console() += text; }

    Element* dev_ = nullptr;
    Element* src_ = nullptr;
};

}  // namespace modeltest
