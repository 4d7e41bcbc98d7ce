// The model factory: the constructor of every model name of the suite. A name is compared
// exactly (case and blanks count) with the 50 names of the suite's models; a model that is
// not built in this program stops the build with "TVK607 No model for: %s", as an unknown
// name does.
#pragma once

#include <cstdint>

struct Element;

using ModelConstructor = Element* (*)();

// Creates element `number` of the model with the pin counts: the values being built are
// set in the run (elem_init_base takes them from there) and the model's constructor runs.
// Fatal "TVK607 No model for: %s" for a name without a constructor.
Element* nbld_create_element(const char* model, int32_t number, int inputs, int outputs);

// The pin counts that a model needs of its ICs; -1: any count.
struct ModelPins {
    int inputs = -1;
    int outputs = -1;
};

// Installs (or, with null, removes) the constructor of one of the suite's device models,
// which live outside the simulator core, with the pin counts the model needs. False for a
// name that is not a device model of the suite.
bool nbld_register_model(const char* model, ModelConstructor constructor, ModelPins pins = {});
// The pin counts that the model of that name needs (any, for a name without a constructor).
ModelPins nbld_model_pins(const char* model);

// What a model name is.
enum ModelKind : int {
    MODEL_UNKNOWN = 0,      // not a model name of the suite
    MODEL_CONNECTION = 1,   // TTL .. ZWCMOS
    MODEL_STIMULI = 2,      // STIMULI, STIMGEN: made from the stimuli files only
    MODEL_DEVICE = 3,       // the models of ICs
};
ModelKind nbld_model_kind(const char* model);
