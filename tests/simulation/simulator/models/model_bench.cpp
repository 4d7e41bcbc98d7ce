// The bench of the device models.
#include "model_bench.h"

#include "base/text.h"
#include "simulation/simulator/model_factory.h"
#include "simulation/simulator/models/models.h"
#include "simulation/simulator/net.h"
#include "simulation/simulator/sim_library.h"

namespace modeltest {

namespace {

// Each record is padded with blanks to 80 characters and ended with CR LF.
std::string record(const std::string& text) { return text + std::string(80 - text.size(), ' ') + "\r\n"; }

// A parameter file with one entry of key !!!!!" holding a model group (after '&') or a user
// group (its values right after the '%' record), and a pin file beside it.
void write_library(const std::string& values, bool model) {
    std::vector<std::string> lines = text_split_lines(values);
    int32_t entry = 4;
    int32_t amp = model ? entry + 1 : 0;
    // Records count from 1: the header, the size record, the index (entry 4, '&' at 5), '%',
    // '&MODEL', the value lines, '%&'. One model value line gives 4 + 1 + 1 + 1 = 7, the " 3 7" of
    // the group tests; a user group has no '&' record, so its index carries 0 there.
    int32_t total = entry + (model ? 1 : 0) + static_cast<int32_t>(lines.size()) + 1;
    std::string par = record("LAST ACCESS: 1991-10-08,13:53:39 TEST 1.0") + record(" 3 " + std::to_string(total)) +
                      record("!!!!!\" " + std::to_string(entry) + " " + std::to_string(amp)) + record("%!!!!!\"");
    if (model) par += record("&MODEL");
    for (const std::string& l : lines) par += record(l);
    par += record("%&");
    testutil::write_file("m.par", par);
    testutil::write_file("m.pin", record("LAST ACCESS: 1991-10-08,13:53:39 TEST 1.0") + record(" 3 5") +
                                      record("!!!!!\" 4") + record("%!!!!!\"") + record("%&"));
    // The parameter file and the pin file written above share the name "m".
    simlib_open("m");
}

}  // namespace

// The models go in before each test so the factory in device() can make them by name.
void ModelBench::SetUp() { sim_models_install(); }

void ModelBench::run_of(int elements) {
    simtest::fresh_run(elements, 0);
    net_install_hooks();
}

Element* ModelBench::device(const char* model, int number, int inputs, int outputs, const char* instance,
                            const char* type) {
    Element* e = nbld_create_element(model, number, inputs, outputs);
    text_assign(&e->instance_name, instance);
    text_assign(&e->type_name, type);
    e->element_flag = e->cls->element_flag(e);
    // Registered under its number, where sim_element() finds it when a test drives or reads it.
    sim_run().elements[number] = e;
    return e;
}

Element* ModelBench::source(int number, int outputs, const char* instance) {
    return simtest::make_element("SRC", number, 0, outputs, true, nullptr, instance);
}

Element* ModelBench::sink(int number, int inputs, const char* instance) {
    return simtest::make_element("SINK", number, inputs, 0, true, nullptr, instance);
}

void ModelBench::read_model_group(Element* e, const std::string& values) {
    write_library(values, true);
    // On a failed seek ASSERT_TRUE returns from this method, so no parameters are read.
    ASSERT_TRUE(simlib_seek_model("!!!!!\""));
    e->cls->read_model_parameters(e, 1);
}

void ModelBench::read_user_group(Element* e, const std::string& values) {
    write_library(values, false);
    ASSERT_TRUE(simlib_seek_user("!!!!!\""));
    e->cls->read_user_parameters(e);
}

int ModelBench::newest_level(Element* e, int pin) {
    SignalProcess* s = elem_newest(e, pin);
    // -1 lies outside every signal level, so a pin with no process is never mistaken for 0, 1, X
    // or Z.
    return s ? sig_level(s) : -1;
}

}  // namespace modeltest
