// Save diagram: the timing diagram written as a picture file.
#include "simulation/simresult/ressave.h"

#include <cstring>

#include "base/rfile.h"
#include "base/text.h"
#include "graphics/gk.h"
#include "graphics/pfwrite.h"
#include "platform/files.h"
#include "simulation/simresult/resdiagram.h"
#include "simulation/simresult/resdialog.h"
#include "simulation/simresult/resload.h"
#include "simulation/simresult/resscreen.h"

int ressave_picture(const std::string& name) {
    const ResultAnalysis& a = res_analysis();
    WorkstationDescription* display = gk_state().current;
    char screen[GK_WS_NAME] = "";
    if (display) text_copy(screen, sizeof screen, display->name);
    RecordFile* f = rf_new_sequential(name.c_str());
    if (!f) return 0;
    if (screen[0]) gk_deactivate_workstation(screen);
    char terminal[GK_WS_NAME] = "MO";
    GkOpenArgs args{"", 1.0, f};
    if (!gk_open_workstation(terminal, &args)) {
        rf_free(f);
        if (screen[0]) gk_activate_workstation(screen);
        return 0;
    }
    gk_activate_workstation("MO");
    pf_write_record(RES_PICTURE_HEADER);
    resdiagram_draw(res_display(), a.run.span, a.design, false);
    gk_close_workstation("MO");
    if (screen[0]) gk_activate_workstation(screen);
    gk_select_transformation(RES_VIEW);
    return pf_last_picture_whole() ? 1 : -1;
}

void res_save_diagram() {
    std::string name = res_ask("\nFile name = ");
    text_lower(name.data());
    if (name.empty()) {
        res_show("No action......select new command.\n");
        return;
    }
    if (plat_exists(name.c_str())) {
        std::string answer = res_ask(text_format("\n%s already exists. Supersede it?", name.c_str()).c_str());
        if (answer.empty() || text_upper_char(answer[0]) != 'Y') return;
        if (plat_remove(name.c_str()) != 0) {
            res_showf("\nCan't delete the old %s", name.c_str());
            return;
        }
    }
    res_showf("\nProducing: %s", name.c_str());
    int made = ressave_picture(name);
    if (made < 0) {
        res_showf("\nCan't write %s", name.c_str());
        return;
    }
    if (made == 0) {
        res_showf("\nCan't open %s", name.c_str());
        return;
    }
    res_show(" (OK)\n");
}
