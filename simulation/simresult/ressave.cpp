// Save diagram: the timing diagram written as a picture file.
#include "simulation/simresult/ressave.h"

#include <cstring>

#include "base/fs.h"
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
    // The picture goes into a new file beside the one it supersedes and takes its name only
    // once whole; a port, a device or a named pipe is written directly.
    const bool existed = plat_exists(name.c_str());
    FsReplacement out;
    fs_replace_begin(&out, name.c_str());
    RecordFile* f = rf_new_sequential(name.c_str());
    if (f && !rf_write_beside(f, out)) {
        rf_free(f);
        f = nullptr;
    }
    if (!f) {
        fs_replace_end(&out, false);
        return 0;
    }
    const bool beside = !out.temp.empty();
    if (screen[0]) gk_deactivate_workstation(screen);
    char terminal[GK_WS_NAME] = "MO";
    GkOpenArgs args{"", 1.0, f};
    if (!gk_open_workstation(terminal, &args)) {
        rf_free(f);
        fs_replace_end(&out, false);
        if (screen[0]) gk_activate_workstation(screen);
        // No new file beside the old one: the old one cannot make room.
        return beside && existed ? -2 : 0;
    }
    gk_activate_workstation("MO");
    pf_write_record(RES_PICTURE_HEADER);
    resdiagram_draw(res_display(), a.run.span, a.design, false);
    gk_close_workstation("MO");
    if (screen[0]) gk_activate_workstation(screen);
    gk_select_transformation(RES_VIEW);
    int placed = fs_replace_end(&out, pf_last_picture_whole());
    return placed == 1 ? 1 : placed == 0 ? -1 : -2;
}

namespace {

// True when an old file of this name can make room for the picture: a new file can be made
// beside it, or it is a port, a device or a named pipe that is written directly. A directory
// cannot, nor a file in a folder where nothing new can be made.
bool old_file_makes_room(const std::string& name) {
    if (plat_is_directory(name.c_str())) return false;
    FsReplacement probe;
    const std::string& into = fs_replace_begin(&probe, name.c_str());
    if (probe.temp.empty()) return true;
    int handle = plat_open(into.c_str(), PLAT_WRITE | PLAT_CREATE | PLAT_EXCLUSIVE);
    if (handle < 0) return false;
    plat_close(handle);
    fs_replace_end(&probe, false);  // the trial file goes again
    return true;
}

}  // namespace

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
        if (!old_file_makes_room(name)) {
            res_showf("\nCan't delete the old %s", name.c_str());
            return;
        }
    }
    res_showf("\nProducing: %s", name.c_str());
    int made = ressave_picture(name);
    if (made == -2) {
        res_showf("\nCan't delete the old %s", name.c_str());
        return;
    }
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
