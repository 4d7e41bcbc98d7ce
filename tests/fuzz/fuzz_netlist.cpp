// The design-library loader: the input's first byte chooses whose loader runs (layout,
// network compiler or design rule checker, and with it the seventh file), the rest holds
// the files of the design library "design" in the order of their numbers (".lib", ".pin",
// ".par", ".sym", ".mac", ".sch", ".pcs", ".cif", ".spc"), separated by lines "@@". The
// design is loaded and flattened; every part and every connection of the result is read.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "pcb/netlist/dlib.h"

namespace {

void quiet(const char*) {}

void read_level(DlibLevel* level) {
    for (DlibSignal* s = ring_first_as<DlibSignal>(level->signals); s; s = ring_first_as<DlibSignal>(s))
        for (DlibConnection* c = ring_first_as<DlibConnection>(s->connections); c;
             c = ring_first_as<DlibConnection>(c)) {
            const LibPinRecord* pin = dlib_connection_pin(c, level);
            if (pin) (void)pin->texts[0].size();
            if (c->part) (void)c->part->label.size();
        }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    fuzz::enter_scratch();
    const DlibStyle style = static_cast<DlibStyle>(data[0] % 3);
    std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    DesignNetlist net;
    net.style = style;
    if (style == DLIB_CHECKER) net.seventh = ".dim";
    // The files the input holds; those after its last part are missing.
    bool more = true;
    for (int k = 0; k < LIB_FILES && more; ++k) {
        std::string name = std::string("design") + (k == LIB_PCS ? net.seventh.c_str() : lib_extensions[k]);
        size_t at = rest.find("\n@@\n");
        fuzz::write_file(name.c_str(), rest.substr(0, at));
        more = at != std::string::npos;
        if (more) rest.erase(0, at + 4);
    }
    net.show = quiet;
    net.report = quiet;
    if (style == DLIB_LAYOUT) net.parameter_reader = dlib_read_pcb_parameters;
    if (dlib_load_design("design", net) == DLIB_OK) {
        for (DlibLevel* l = ring_first_as<DlibLevel>(net.levels); l; l = ring_first_as<DlibLevel>(l))
            read_level(l);
        for (DlibPart* p = ring_first_as<DlibPart>(net.parts); p; p = ring_first_as<DlibPart>(p))
            (void)p->type->name.size();
    }
    dlib_free_netlist(net);
    return 0;
}
