// simresult: the result analysis, which loads a simulation result, checks it against the
// design's network and stimuli and shows its statistics (see simulation/simresult/resmain.h).
#include "graphics/dialogue.h"
#include "platform/raster/raster.h"
#include "simulation/simresult/resload.h"
#include "simulation/simresult/resmain.h"

namespace {

// The design whose result is shown; none before one is loaded.
void window_title(char* out, size_t cap) {
    const ResultAnalysis& a = res_analysis();
    dlg_window_title(out, cap, "simresult", a.loaded ? a.design.c_str() : "");
}

}  // namespace

int main(int argc, char** argv) {
    ras_set_title_source(window_title);
    return res_main(argc, argv);
}
