// Loading a result: the steps from the result file to the pin names.
#include "simulation/simresult/resload.h"

#include "base/text.h"
#include "simulation/common/xr_codec.h"
#include "simulation/common/netnames.h"
#include "simulation/simresult/resdialog.h"
#include "simulation/simresult/respins.h"
#include "simulation/simresult/resstats.h"

namespace {

// The one analysis state. Every caller reaches it through res_analysis.
ResultAnalysis g_analysis;

}  // namespace

ResultAnalysis& res_analysis() { return g_analysis; }

// The design name is kept, so the design prompt can offer it again after a failed load.
void res_unload() {
    ResultAnalysis& a = g_analysis;
    res_file_close(a.file);
    resnet_free(a.net);
    a.run = ResultRun{};
    a.loaded = false;
}

ResLoadResult res_load_result(const char* name) {
    ResultAnalysis& a = g_analysis;
    // The old result is released before anything new is opened. A failed load therefore also
    // leaves the old result unloaded.
    res_unload();
    const std::string kept = name;   // name may be the analysis's own design
    const char* design = kept.c_str();
    if (resrun_open(design, a.file, a.run) != RESRUN_OPENED) return RES_REFUSED;
    // The stamps come from header texts 1 and 2. The text-form flag tells resnet_load how the
    // result was written.
    ResNetInputs in{design, a.run.form == RES_FORM_TEXT, resrun_stamp(a.run.texts[1]),
                    resrun_stamp(a.run.texts[2]), a.run.single_driver_resolution};
    XrParsed xr;
    if (resnet_load(in, a.net, &xr) != RESNET_LOADED) {
        // Each failing step calls res_unload, so the file and the network are never left half
        // loaded.
        res_unload();
        return RES_REFUSED;
    }
    ResPinsResult pins = respins_attach(design, a.net, &xr);
    if (pins != RESPINS_ATTACHED) {
        res_unload();
        // Only a foreign library gets its own result, which the caller uses to end the program.
        // Any other pin failure is a plain refusal.
        return pins == RESPINS_FOREIGN_LIBRARY ? RES_FOREIGN_LIBRARY : RES_REFUSED;
    }
    resstats_mark_initialised(a.file, a.run, a.net);
    // The design and the loaded flag are set only after every step has passed.
    a.design = design;
    a.loaded = true;
    return RES_LOADED;
}

std::string res_design_prompt(const std::string& design) {
    if (design == RES_UNSPEC) return "Design file (or QUIT to abort) = ";
    return text_format("Design file (or QUIT to abort) /%s/ = ", design.c_str());
}

ResDesignAnswer res_design_answer(const std::string& answer, std::string* design) {
    // An empty answer reuses the current design. For example, "Adder.SIM" becomes "adder.sim" and
    // then "adder". Quitting is tested before the cut, so "quit.x" is cut to "quit" and is loaded
    // as a design name.
    std::string name = answer.empty() ? *design : answer;
    text_lower(name.data());
    if (name == "exit" || name == "quit") {
        *design = RES_UNSPEC;
        return RES_ANSWER_QUIT;
    }
    // When there is no '.', find gives npos and substr keeps the whole name.
    name = name.substr(0, name.find('.'));
    if (!sim_design_name_ok(name.c_str())) {
        res_show("Illegal file name!\n");
        return RES_ANSWER_ILLEGAL;
    }
    *design = name;
    return RES_ANSWER_LOAD;
}
