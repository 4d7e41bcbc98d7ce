// The commands of the "Select signals" list: Insert signal, Insert bus, Delete signal, Swap
// signal.
#include <cstdlib>

#include "base/text.h"
#include "graphics/gk.h"
#include "graphics/tw.h"
#include "simulation/simresult/resdiagram.h"
#include "simulation/simresult/resdialog.h"
#include "simulation/simresult/reshelp.h"
#include "simulation/simresult/resload.h"
#include "simulation/simresult/respick.h"
#include "simulation/simresult/resredraw.h"
#include "simulation/simresult/resscreen.h"
#include "simulation/simresult/resselect.h"

namespace {

// Shown whenever a command ends without doing anything.
const char* const kNoAction = "No action......select new command.\n";

// Shows the lines that ask for the place and reads it: the testpoint before which new ones
// go (null: the end of the list). False when the command ended.
bool pick_place(const char* what, bool first, ResTestpoint** place) {
    res_show("\nPick position inside Timing Diagram");
    res_show(what);
    res_show("or select new command!\n");
    double x = 0, y = 0;
    if (res_read_pick(&x, &y, first) == RES_PICK_ENDS) return false;
    const ResDisplay& d = res_display();
    ResLayout l = resdiagram_layout(d);
    *place = nullptr;
    int k = 1;
    // Rows are numbered from 1 in ring order, and only rows the layout shows are tried.
    for (auto* t = ring_first_as<ResTestpoint>(d.testpoints); t && resgeom_row_shown(l, k);
         t = ring_first_as<ResTestpoint>(t), ++k) {
        // The first shown row whose base is at or below the pick becomes the place; when no row
        // qualifies, place stays null and new names go to the end.
        if (resgeom_row_base(l, k) <= y) {
            *place = t;
            break;
        }
    }
    return true;
}

// DONE: names were defined; FAILED: a definition was refused; HELP: a "?" was met and the question
// is asked again; EMPTY: the answer held no name.
enum Answer { ANSWER_DONE, ANSWER_FAILED, ANSWER_HELP, ANSWER_EMPTY };

// Defines the names of one answer at the place.
Answer take_names(const std::string& answer, ResTestpoint* place, bool* added) {
    ResNames names = resnames_of(answer);
    std::string name;
    char end = 0;
    bool any = false;
    while (resnames_next(names, &name, &end)) {
        // A name ended by "?" stops the answer, so the names after it are not defined.
        if (end == '?') {
            res_show("Format: <signal name 1> (, <signal name n> )\n");
            // A lone "?" asks for the help of the question too.
            if (!any && name.empty()) res_show_topic_help();
            return ANSWER_HELP;
        }
        // Empty names between separators are skipped and do not count as an answer.
        if (name.empty()) continue;
        any = true;
        // The counted bus form takes its bits from the names that follow in the answer.
        if (!resselect_define(res_display(), res_analysis().net, name, place, &names, RES_TP_REPORT))
            return ANSWER_FAILED;
        *added = true;
    }
    // An answer of separators alone gives EMPTY.
    return any ? ANSWER_DONE : ANSWER_EMPTY;
}

ResTestpoint* row_testpoint(double y, int* row) { return respick_row(res_display(), y, row); }

// Reads picks until one hits a row; false when the command ended.
bool pick_row(bool first, double* x, ResTestpoint** t, int* row) {
    for (;;) {
        double y = 0;
        if (res_read_pick(x, &y, first) == RES_PICK_ENDS) return false;
        // Only the first pick of a command is read with first set; the retries after a miss are
        // not.
        first = false;
        *t = row_testpoint(y, row);
        if (*t) return true;
        // A pick beside every row rings the bell and is read again.
        gk_bell(1);
    }
}

// The name area of a deleted row, hatched on a terminal that draws in exclusive-or mode.
void hatch_row(int row) {
    // Without exclusive-or mode nothing is marked.
    if (!resscreen_xor()) return;
    ResLayout l = resdiagram_layout(res_display());
    double base = resgeom_row_base(l, row);
    gk_select_transformation(RES_VIEW);
    gk_set_line_colour(RES_FOREGROUND);
    gk_set_linetype(1);
    resdiagram_hatch(0, 310, base, l.pitch, -30.0, 30.0);
}

}  // namespace

void res_insert_signal() {
    ResDisplay& d = res_display();
    // The command repeats until a pick ends it; only the first round reads its pick with first
    // set.
    for (bool first = true;; first = false) {
        ResTestpoint* place = nullptr;
        // A place is picked only when testpoints exist; with none, place stays null and the names
        // go to the end.
        if (resdisplay_testpoint_count(d) > 0 &&
            !pick_place(" where you want to add new signal(s),\n", first, &place)) {
            break;
        }
        res_help_topic() = "TIMII";
        Answer a = ANSWER_HELP;
        bool added = false;
        // A help answer asks the same question again at the same place.
        while (a == ANSWER_HELP) {
            std::string answer = res_ask("Signal name(s):");
            // With no testpoint yet no place is picked: an empty answer ends the command.
            if (answer.empty() && resdisplay_testpoint_count(d) == 0) {
                res_show(kNoAction);
                res_help_topic() = "TIMTRA";
                return;
            }
            a = take_names(answer, place, &added);
        }
        res_help_topic() = "TIMTRA";
        // A refused definition suppresses the share message.
        if (a != ANSWER_FAILED)
            res_showf("\n%3.1f %% of total simulated time displayed.\n",
                      resgeom_share(d.shown, res_analysis().run.span));
        // An EMPTY answer still updates; a FAILED one updates only if earlier names of the answer
        // were added.
        if (added || a != ANSWER_FAILED) res_update(true);
    }
    res_help_topic() = "TIMTRA";
}

void res_insert_bus() {
    ResDisplay& d = res_display();
    const ResultNetwork& net = res_analysis().net;
    ResTestpoint* place = nullptr;
    // Unlike Insert signal, the place is picked even with no testpoints, and once for every bus
    // this command adds.
    if (!pick_place(" where you want to add the BUS signals,\n", true, &place)) return;
    for (;;) {
        tw_clear();
        std::string name = res_ask("Bus name (or <Enter> to abort): ");
        // Bus names are upper-cased before the duplicate check.
        text_upper(name.data());
        if (name.empty()) {
            res_show(kNoAction);
            return;
        }
        if (resdisplay_find_bus(d, name)) {
            res_showf("%s already a testpoint\n", name.c_str());
            return;
        }
        int64_t width = 0;
        for (;;) {
            std::string answer = res_ask("Bus width (bits): ");
            if (answer.empty()) {
                res_show(kNoAction);
                return;
            }
            double w = 0;
            // Width must lie in 1 .. net.signals: with 16 signals an answer of 20 gives "A bus has
            // 1 to 16 bits!" and the width is asked again.
            const TextNumberResult typed = text_parse_real(
                answer.c_str(),
                {.form = TEXT_FORM_PLAIN, .point = false, .finite = false, .low = 1, .high = static_cast<double>(net.signals)},
                &w);
            if (typed == TEXT_NUMBER_NONE) {
                res_show("It must be an integer!\n");
                continue;
            }
            if (typed == TEXT_NUMBER_OUT_OF_RANGE) {
                res_showf("A bus has 1 to %d bits!\n", net.signals);
                continue;
            }
            width = static_cast<int64_t>(w);
            break;
        }
        std::vector<int32_t> bits(static_cast<size_t>(width));
        // Bits are asked from the highest down, and each is stored at its own index: width 4 asks
        // Bit(3), Bit(2), Bit(1), Bit(0).
        for (int64_t k = width - 1; k >= 0; --k) {
            std::string bit = res_ask(text_format("Bit(%lld) = ", static_cast<long long>(k)).c_str());
            text_upper(bit.data());
            if (bit.empty()) {
                res_show(kNoAction);
                return;
            }
            int32_t e = resnet_find_signal(net, bit);
            // A result of 0 means no such signal; ++k cancels the loop's --k, so the same bit is
            // asked again.
            if (!e) {
                res_showf("%s not found.\n", bit.c_str());
                ++k;
                continue;
            }
            bits[static_cast<size_t>(k)] = e;
        }
        // The loop then asks for another bus, inserted before the same place.
        resdisplay_add_bus(d, net, name, bits, place);
        res_update(true);
    }
}

void res_delete_signal() {
    ResDisplay& d = res_display();
    for (bool first = true;; first = false) {
        double x = 0;
        ResTestpoint* t = nullptr;
        int row = 0;
        if (!pick_row(first, &x, &t, &row)) return;
        // A pick right of RES_X_LEFT deletes that row at once; res_update(false) keeps the screen,
        // so the hatch stays visible.
        if (x >= RES_X_LEFT) {
            hatch_row(row);
            resdisplay_remove(d, t);
            res_update(false);
            continue;
        }
        ResLayout l = resdiagram_layout(d);
        // A pick left of RES_X_LEFT starts a range: a rubber band runs from the middle of that row
        // to the second pick.
        gk_echo_rubber_band(1, x, resgeom_row_base(l, row) + l.pitch / 2.0);
        double x2 = 0;
        ResTestpoint* t2 = nullptr;
        int row2 = 0;
        bool picked = pick_row(false, &x2, &t2, &row2);
        gk_echo_rubber_band(0, 0, 0);
        if (!picked) return;
        // Either order of picks works: rows 5 and 2 delete rows 2 to 5.
        int from = row < row2 ? row : row2, to = row < row2 ? row2 : row;
        // Rows are gathered first and removed afterwards, so removal does not disturb the walk and
        // its row numbers.
        std::vector<ResTestpoint*> gone;
        int k = 1;
        for (auto* p = ring_first_as<ResTestpoint>(d.testpoints); p; p = ring_first_as<ResTestpoint>(p), ++k) {
            if (k < from || k > to) continue;
            hatch_row(k);
            gone.push_back(p);
        }
        for (ResTestpoint* p : gone) resdisplay_remove(d, p);
        res_update(true);
    }
}

void res_swap_signal() {
    ResDisplay& d = res_display();
    for (bool first = true;; first = false) {
        double x = 0;
        ResTestpoint *a = nullptr, *b = nullptr;
        int row_a = 0, row_b = 0;
        if (!pick_row(first, &x, &a, &row_a)) return;
        if (!pick_row(false, &x, &b, &row_b)) return;
        // Picking the same row twice ends the command.
        if (a == b) return;
        resdisplay_swap(d, a, b);
        ResLayout l = resdiagram_layout(d);
        // Row numbers are taken from the picks, so the marks fall on the two row middles, which
        // the swap leaves in place.
        double ma = resgeom_row_base(l, row_a) + l.pitch / 2, mb = resgeom_row_base(l, row_b) + l.pitch / 2;
        gk_select_transformation(RES_VIEW);
        gk_set_line_colour(RES_FOREGROUND);
        gk_set_linetype(1);
        // A bracket from x 68 to 0 at row a, down to row b and back to 68, with right-pointing
        // arrows at both ends, marks the two rows until the redraw.
        const float bracket[8] = {68, static_cast<float>(ma), 0, static_cast<float>(ma),
                                  0, static_cast<float>(mb), 68, static_cast<float>(mb)};
        gk_polyline(4, bracket);
        resdiagram_arrow(68, ma, 16, RES_RIGHT);
        resdiagram_arrow(68, mb, 16, RES_RIGHT);
        res_update(true);
    }
}
