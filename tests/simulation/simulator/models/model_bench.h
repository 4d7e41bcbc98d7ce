// A bench for the device models: the run of the core bench (harness.h) with the models
// installed, device elements made by the model factory, nets and the sources and sinks that
// drive and receive them, and model groups read from a parameter file of the test.
#pragma once

#include <string>

#include "harness.h"
#include "testutil/testutil.h"

namespace modeltest {

class ModelBench : public simtest::RunTest {
protected:
    void SetUp() override;

    // A run of `elements` elements with the models installed and the nets' operations hooked.
    void run_of(int elements);
    // Element `number` of a model made by the model factory, with its names.
    Element* device(const char* model, int number, int inputs, int outputs, const char* instance,
                    const char* type = "T");
    // An IC without evaluation whose outputs the test drives (simtest::drive), and one whose
    // inputs only receive.
    Element* source(int number, int outputs, const char* instance = "S");
    Element* sink(int number, int inputs, const char* instance = "K");
    // Reads a model group (the values after its '&' record) into the element through its
    // read_model_parameters, from a parameter file "m.par" written for it.
    void read_model_group(Element* e, const std::string& values);
    // Reads a user group (the values after its '%' record) through read_user_parameters.
    void read_user_group(Element* e, const std::string& values);
    // The level of a pin's newest signal process, Z kept; -1 when it has none.
    static int newest_level(Element* e, int pin);

    testutil::TempDir dir_{true};
};

}  // namespace modeltest
