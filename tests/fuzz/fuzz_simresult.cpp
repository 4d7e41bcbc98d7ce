// The result analysis's loading of a result: byte 0 chooses the result's name (bit 0: "demo.que"
// in place of "demo.sir") and the answer to its questions (bit 1: yes, so that an improper
// termination is read and scanned); the rest holds the files "demo.sir" (or ".que"),
// "demo.xr", "demo.et", "demo.pin", "demo.lib" and "demo.tx" in this order, separated by
// lines "@@". The result is loaded as the program loads it; a loaded one has its statistics
// made, the event trace of its first records printed and its display defaults read, written
// and read again, which must give the same defaults; then the transitions of the testpoints
// that the defaults name are loaded for the time window, exported as a stimuli table, and the
// fault coverage of the whole result is worked out.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "simulation/simresult/rescover.h"
#include "simulation/simresult/resdefaults.h"
#include "simulation/simresult/resdialog.h"
#include "simulation/simresult/resexport.h"
#include "simulation/simresult/resgeom.h"
#include "simulation/simresult/resload.h"
#include "simulation/simresult/resstats.h"
#include "simulation/simresult/restrace.h"
#include "simulation/simresult/reswave.h"

namespace {

// Event traces printed per input: each walks a chain of causes, so a few suffice.
constexpr int32_t kTraces = 64;

bool g_yes = false;

void quiet(const char*) {}

std::string answer(const char* prompt) {
    // "Try again" must end: the file would not open on a second try either.
    if (std::string(prompt).find("Try again") != std::string::npos) return "N";
    return g_yes ? "Y" : "N";
}

void analyse() {
    ResultAnalysis& a = res_analysis();
    (void)resstats_text(a.run, a.net);
    int32_t last = a.run.last_record;
    if (last - a.run.first_transition >= kTraces) last = a.run.first_transition + kTraces - 1;
    for (int32_t n = a.run.first_transition; n <= last; ++n) (void)restrace_text(a.file, a.run, a.net, n);
    ResDisplay& d = res_display();
    resdisplay_reset(d, a.run.span);
    if (res_display_defaults(1) == 1) {
        std::string read = resdefaults_text(d);
        if (res_display_defaults(0) == 1) {
            resdisplay_reset(d, a.run.span);
            if (res_display_defaults(1) != 1 || resdefaults_text(d) != read) std::abort();
        }
    }
    resindex_reset(res_index());
    resgeom_normalise(d.window, a.run.span);
    resgeom_normalise(d.shown, a.run.span);
    (void)reswave_load(a.file, a.run, d, d.window, res_index());
    (void)resexport_table(resexport_signals(d), d.shown[1], "1991-10-08,13:53:39");
    (void)rescover_compute(a.file, a.run, a.net);
    resdisplay_free(d);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    fuzz::enter_scratch();
    const char* result = data[0] & 1 ? "demo.que" : "demo.sir";
    g_yes = (data[0] & 2) != 0;
    const char* const names[] = {result, "demo.xr", "demo.et", "demo.pin", "demo.lib", "demo.tx"};
    std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    // The files the input holds; those after its last part are missing.
    bool more = true;
    for (const char* name : names) {
        if (!more) break;
        size_t at = rest.find("\n@@\n");
        fuzz::write_file(name, rest.substr(0, at));
        more = at != std::string::npos;
        if (more) rest.erase(0, at + 4);
    }
    res_dialogue() = ResDialogue{quiet, quiet, answer};
    auto body = [] {
        if (res_load_result("demo") == RES_LOADED) analyse();
    };
    fuzz::run_trapped(body);
    res_unload();
    res_dialogue_reset();
    return 0;
}
