// Testpoints: signals picked on the page written to the design's testpoint file "<design>.ntp",
// which the result analysis reads as the signals to show.
#include <algorithm>
#include <string>
#include <vector>

#include "base/text.h"
#include "graphics/gk.h"
#include "platform/ascii.h"
#include "platform/files.h"
#include "schematic/commands/busops.h"
#include "schematic/commands/cmdloop.h"
#include "schematic/commands/netfiles.h"
#include "schematic/kernel/engine.h"
#include "schematic/kernel/pick.h"
#include "schematic/kernel/schprog.h"
#include "schematic/library/libcodec.h"

namespace {

void show(const std::string& text) { sch_show_prompt(text.c_str()); }

// The signal a pick on the page names: the connection under the point, else the net of a pin
// there.
Signal* picked_signal(double x, double y) {
    SchConnectionPick pick = sch_pick_connection(x, y);
    if (pick.connection) return pick.connection->signal;
    return pick.pin ? pick.pin->signal : nullptr;
}

// Writes the file of the selection; false when the command is to end.
bool finish(const std::vector<Signal*>& selection) {
    SchProgram& prog = sch_program();
    if (std::string(prog.design) == LIB_UNSPEC) {
        show("\nThe design name is unspecified. Need it to create the TP file.");
        char answer[81], name[80];
        if (sch_read_line("\nDesign name = ", answer, sizeof answer) == 0) return false;
        if (!sch_take_design_name(answer, name, sizeof name)) return false;
        text_copy(prog.design, sizeof prog.design, name);
    }
    if (selection.empty()) {
        show("\nYou have not selected any signals.");
        return false;
    }
    const std::string design = ascii_lower_copy(prog.design);
    const std::string name = design + ".ntp";
    const std::string text = net_testpoint_text(selection);
    if (plat_replace_file(name.c_str(), text.data(), text.size()) != 0) {
        show(text_format("\nSorry, can't open %s.", name.c_str()));
        return false;
    }
    show(text_format("\nProducing %s", name.c_str()));
    show(" (OK)\n");
    gk_notify_design((design + ".pid").c_str());
    return true;
}

}  // namespace

std::string net_testpoint_text(const std::vector<Signal*>& signals) {
    std::string out = "TESTPOINTS\n";
    for (const Signal* s : signals) {
        switch (s->flags & 3) {
        case 0:
            out += "0 " + s->name + "\n";
            break;
        case 1: {
            std::vector<Signal*> members = scmd_bus_members(s);
            if (members.empty()) break;
            std::stable_sort(members.begin(), members.end(), [](const Signal* a, const Signal* b) { return a->bit > b->bit; });
            out += std::to_string(members.size() - 1) + " " + s->name + "\n";
            for (const Signal* m : members) out += m->name + "\n";
            break;
        }
        default:
            break;   // a bus member is shown through its bus
        }
    }
    return out;
}

void net_write_testpoints() {
    sch_flush_prompt();
    show(scmd::item_prompt());
    std::vector<Signal*> selection;
    for (;;) {
        double row, column, x, y;
        scmd::Input in = scmd::read(&row, &column, &x, &y);
        if (in == scmd::INPUT_END) return;
        if (in == scmd::INPUT_OTHER) {
            gk_bell(1);
            continue;
        }
        if (in == scmd::INPUT_PAGE) {
            Signal* s = picked_signal(x, y);
            if (!s) show("\nYou missed!");
            else if (std::find(selection.begin(), selection.end(), s) == selection.end()) selection.push_back(s);
            continue;
        }
        // A pick in the dialogue area finishes the selection.
        if (!finish(selection)) {
            sch_hide_highlight();
            return;
        }
        selection.clear();
    }
}
