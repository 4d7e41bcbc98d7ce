// The model factory: the suite's model names and their constructors.
#include "simulation/simulator/model_factory.h"

#include <cstring>

#include "base/text.h"
#include "simulation/simulator/net.h"
#include "simulation/simulator/sim_error.h"
#include "simulation/simulator/sim_run.h"
#include "simulation/simulator/stim_element.h"
#include "simulation/simulator/stimgen.h"

namespace {

// One row of the name table. connection marks the TTL .. ZWCMOS families, and nbld_model_kind
// checks it before it looks at the name.
struct ModelEntry {
    const char* name;
    ModelConstructor constructor;   // null: not built in this program
    bool connection;
    // Pin counts stay at any (-1) until a constructor is registered with its own counts.
    ModelPins pins{};
};

// The wired family W has no evaluation and is refused by having no constructor.
ModelEntry g_models[] = {
    {"TTL", net_new_plain, true},        {"ECL", net_new_plain, true},
    {"MIX", net_new_plain, true},        {"CMOS", net_new_plain, true},
    {"ZTTL", net_new_single, true},      {"ZECL", net_new_single, true},
    {"ZMIX", net_new_single, true},      {"ZCMOS", net_new_single, true},
    {"WTTL", nullptr, true},             {"WECL", nullptr, true},
    {"WMIX", nullptr, true},             {"WCMOS", nullptr, true},
    {"ZWTTL", net_new_wired, true},      {"ZWECL", net_new_wired, true},
    {"ZWMIX", net_new_wired, true},      {"ZWCMOS", net_new_wired, true},
    {"STIMULI", stim_new_stimuli_element, false},
    {"STIMGEN", stim_new_stimgen_element, false},
    {"GATE", nullptr, false},            {"EDGE", nullptr, false},
    {"TGATE", nullptr, false},           {"TRANSCEIVER", nullptr, false},
    {"RESISTOR", nullptr, false},        {"CAPACITOR", nullptr, false},
    {"PAL", nullptr, false},             {"PAL22V10", nullptr, false},
    {"PLA", nullptr, false},             {"GAL", nullptr, false},
    {"MUDEM", nullptr, false},           {"FLIPFLOP", nullptr, false},
    {"MCEFLIPFLOP", nullptr, false},     {"MONOFLIPFLOP", nullptr, false},
    {"SHIFTCOUNT", nullptr, false},      {"LS593", nullptr, false},
    {"PROM", nullptr, false},            {"RPROM", nullptr, false},
    {"STATRAM", nullptr, false},         {"DYNRAM", nullptr, false},
    {"DPDRAM", nullptr, false},          {"FIFO", nullptr, false},
    {"RAMFIFO", nullptr, false},         {"AMDPORT", nullptr, false},
    {"AM2910", nullptr, false},          {"AM29520", nullptr, false},
    {"AM29C983", nullptr, false},        {"8251A", nullptr, false},
    {"8254", nullptr, false},            {"82284", nullptr, false},
    {"I8259A", nullptr, false},          {"I82288", nullptr, false},
};

// The entry found last: a network names one model for element after element (its ICs, then
// its connections), and the builder asks three times for each.
ModelEntry* g_found = nullptr;

// A null name finds nothing. The last hit is tried first, then the table from the top, and only a
// hit replaces it, so an unknown name leaves the cache as it was.
ModelEntry* find(const char* model) {
    if (!model) return nullptr;
    if (g_found && std::strcmp(g_found->name, model) == 0) return g_found;
    for (ModelEntry& m : g_models) {
        if (std::strcmp(m.name, model) == 0) return g_found = &m;
    }
    return nullptr;
}

}  // namespace

Element* nbld_create_element(const char* model, int32_t number, int inputs, int outputs) {
    ModelEntry* m = find(model);
    // Ends in the fatal TVK607 message for an unknown name and also for a suite model without a
    // constructor, such as the W family or a device that was never registered.
    if (!m || !m->constructor) {
        std::string message = text_format("TVK607 No model for: %s", model ? model : "");
        sim_error_procedure(message.c_str());
    }
    // The run's build values are set before the constructor runs, since elem_init_base reads the
    // model, number and pin counts from the run; the pin counts are narrowed to 16 bits.
    SimRun& run = sim_run();
    run.build_model = m->name;
    run.build_number = number;
    run.build_inputs = static_cast<int16_t>(inputs);
    run.build_outputs = static_cast<int16_t>(outputs);
    return m->constructor();
}

bool nbld_register_model(const char* model, ModelConstructor constructor, ModelPins pins) {
    ModelEntry* m = find(model);
    // The kind check calls find again and returns false for a name not in the table, before m is
    // used. Connection and stimuli models cannot be replaced.
    if (nbld_model_kind(model) != MODEL_DEVICE) return false;
    m->constructor = constructor;
    // Removing a constructor also resets the pin counts to any, which matches what nbld_model_pins
    // reports for a name without one.
    m->pins = constructor ? pins : ModelPins{};
    return true;
}

ModelPins nbld_model_pins(const char* model) {
    ModelEntry* m = find(model);
    return m && m->constructor ? m->pins : ModelPins{};
}

ModelKind nbld_model_kind(const char* model) {
    ModelEntry* m = find(model);
    if (!m) return MODEL_UNKNOWN;
    if (m->connection) return MODEL_CONNECTION;
    // The two stimuli models are told apart by name, since their rows carry connection false just
    // as every device row does.
    if (std::strcmp(m->name, "STIMULI") == 0 || std::strcmp(m->name, "STIMGEN") == 0) return MODEL_STIMULI;
    return MODEL_DEVICE;
}
