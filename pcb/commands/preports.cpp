// The CHECKING menu's board reports: Components used, Conn. status, Power connections and Label
// changes.
#include "pcb/commands/preports.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "base/text.h"
#include "graphics/editor/menu.h"
#include "pcb/board/board.h"
#include "pcb/board/pads.h"
#include "pcb/commands/pelement.h"
#include "pcb/commands/perase.h"
#include "pcb/commands/pservice.h"
#include "pcb/commands/ptrack.h"
#include "pcb/editor/pdialog.h"
#include "pcb/editor/pdraw.h"
#include "pcb/editor/peditor.h"
#include "pcb/editor/pgeom.h"
#include "pcb/editor/pinput.h"
#include "platform/ascii.h"

namespace {

// Word 25 of a pad component: the socket flag.
constexpr int32_t kSocketFlag = 8;
// Word 9 of a pad component that is a plain hole (no land).
constexpr int32_t kPlainHole = -1;

// Descriptions of the bill, by code; category n prints code n + 10.
const char* const kDescriptions[35] = {
    "\nFloating track ends detected.", "", "", "", "", " pin Integrated circuit", " pin Edge connector",
    " requiring socket", " with polarising key in position ", " double sided", " Unidentified component",
    " Batter", " Capacitor", " Diode", " Ferrite bead", " Ferrite core", " Filter", " Fuse", " Inductor", " Link",
    " Lamp", " Plug", " Resistor", " Rectifier", " Relay", " Switch", " Socket", " Transformer", " Test point",
    " Transistor", " Terminal strip", " Warning device", " Crystal", " Reference hole", " Ground plane",
};
// Indexes into kDescriptions: each label category k prints kDescriptions[k + 10], so categories
// 1-22 use codes 11-32.
constexpr int kUnidentified = 10;
constexpr int kBattery = 11;
constexpr int kSwitch = 25;
constexpr int kReferenceHole = 33;
constexpr int kGroundPlane = 34;
constexpr int kCategories = 22;

// Label prefixes by category 1-22.
const char* const kPrefixes[kCategories] = {
    "B", "C", "D", "FB", "FC", "FL", "FS", "L", "LK", "LP", "PL", "R", "REC", "RL", "S", "SK", "T", "TP", "TR", "TS",
    "WD", "XL",
};

// Used where an ASCII digit must follow letters, as after "IC" or a category prefix.
bool digit(char c) { return c >= '0' && c <= '9'; }

// The ending of a description for a count: batteries, switches, the rest.
std::string plural(int code, long count) {
    // Battery gets "y" or "ies" after " Batter", Switch gets "es", and the rest "s" when the count
    // is not one.
    if (code == kBattery) return count == 1 ? "y" : "ies";
    if (count == 1) return "";
    return code == kSwitch ? "es" : "s";
}

// "%3ld requiring socket(s)" when any part needs one.
std::string socket_note(long sockets) {
    if (sockets == 0) return "";
    // Three sockets give "  3 requiring sockets".
    return text_format("%3ld", sockets) + kDescriptions[7] + (sockets != 1 ? "s" : "");
}

// Reads six words of text from the given word, word 6 for the label and word 29 for the former
// one.
std::string label_of(WordStore* s, int32_t record, int32_t word) { return ws_text_field(s, record, word, 6); }

// "IC" and a digit: an integrated circuit.
bool ic_label(const std::string& label) { return label.size() > 2 && label[0] == 'I' && label[1] == 'C' && digit(label[2]); }

// Parts counted under one line of the bill, and how many of them have the socket flag.
struct Tally {
    long parts = 0;
    long sockets = 0;
};
// Edge connectors are grouped only when contacts, both key positions and double-sidedness all
// match.
struct EdgeKind {
    int32_t contacts, key1, key2;
    bool double_sided;
    bool operator==(const EdgeKind& o) const {
        return std::tie(contacts, key1, key2, double_sided) == std::tie(o.contacts, o.key1, o.key2, o.double_sided);
    }
};

// An edge connector element that carries contacts of both faces (types 1-3), or a type 0
// element with a partner on the other face.
bool edge_double_sided(const PcmdChain& c, int32_t r) { return c.word(r, 10) / 2 != 0 || pcmd_edge_partner(r) != 0; }
// The second element of a type 0 pair (its partner lies before it): the pair counts once.
bool edge_second_of_pair(const PcmdChain& c, int32_t r) {
    // Elements whose word 10 divided by 2 is not 0 are never paired, so they always count.
    if (c.word(r, 10) / 2 != 0) return false;
    const int32_t partner = pcmd_edge_partner(r);
    // Only the later element of a pair is skipped, so the pair counts once, under the earlier one.
    return partner != 0 && partner < r;
}

// The elements the label and bill reports list: components, edge connectors, flat packs and
// pad groups that are not pad-group members.
bool listed(const PcmdChain& c, int32_t r) {
    const int t = c.type(r);
    // Edge connectors and pad groups are always listed; components and flat packs only when they
    // are not group members.
    if (t == PCB_EDGE || t == PCB_PAD_GROUP) return true;
    return (t == PCB_COMPONENT || t == PCB_FLAT_PACK) && !pcmd_is_member(c, r);
}

// Opens the report and writes the heading; false when the input ended.
bool open_report(BufferedFile** report, const char* title) {
    *report = pui_open_report();
    // Returns false when an abort is set after the report opens.
    if (pcb_editor().abort) return false;
    pui_report_heading(*report, title);
    return true;
}

// Writes the lines (stopping at the abort flag), closes the report and ends the command.
void finish_report(BufferedFile* report, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        // An abort stops the lines, but the report is still closed and frame 2 hidden.
        if (pcb_editor().abort) break;
        pui_report_line(report, line.c_str());
    }
    pui_close_report(report);
    menu_hide_frame(2);
}

// A report without questions: the lines of the board written under the title.
void write_report(const char* title, std::vector<std::string> (*lines)()) {
    // Without a work store no report is opened.
    if (!pcb_editor().work_store) return;
    BufferedFile* report = nullptr;
    if (open_report(&report, title)) finish_report(report, lines());
}

// The entries after the head, `per_line` to a line; each further line begins with `more`.
void wrap_entries(std::vector<std::string>* lines, std::string head, const std::vector<std::string>& entries,
                  size_t per_line, const char* more) {
    // With 12 per line and 25 entries this gives head plus 12, more plus 12, then more plus 1; the
    // head line is written even when there are no entries.
    for (size_t k = 0; k < entries.size(); ++k) {
        if (k > 0 && k % per_line == 0) {
            lines->push_back(head);
            head = more;
        }
        head += entries[k];
    }
    lines->push_back(head);
}

}  // namespace

// ---- Components used ---------------------------------------------------------------------------

int pchk_label_category(const std::string& label) {
    // Counts the leading letters; a letter prefix must be followed by a digit.
    size_t letters = 0;
    while (letters < label.size() && ascii_is_letter(label[letters])) ++letters;
    // "R" alone, "12" and "RX" give 0; "r5" is upper-cased to "R", which is index 11, so category
    // 12 ("Resistor").
    if (letters == 0 || letters >= label.size() || !digit(label[letters])) return 0;
    const std::string prefix = ascii_upper_copy(label.substr(0, letters));
    for (int k = 0; k < kCategories; ++k)
        if (prefix == kPrefixes[k]) return k + 1;
    // A prefix outside the table, such as "RX1", is unidentified.
    return 0;
}

std::vector<std::string> pchk_components_lines() {
    const PcmdChain c;
    // Slot 0 collects the unidentified: labels of no category, edge kinds and IC pad counts beyond
    // their limits.
    Tally categories[kCategories + 1];
    long holes = 0, planes = 0;
    std::map<int32_t, Tally> ics;
    std::vector<std::pair<EdgeKind, long>> edges;
    for (int32_t r : c.starts) {
        const int t = c.type(r);
        if (t == PCB_PLANE) {
            // A plane is counted only when word 24 is 0 and word 13 is not 1.
            if (c.word(r, 24) == 0 && c.word(r, 13) != 1) ++planes;
            continue;
        }
        if (!listed(c, r)) continue;
        // Only components carry the socket flag, bit 8 of word 25.
        const bool socket = t == PCB_COMPONENT && (c.word(r, 25) & kSocketFlag) != 0;
        // A component with word 11 of 1 and word 9 of -1 is counted as a reference hole, before
        // its label is looked at.
        if (t == PCB_COMPONENT && c.word(r, 11) == 1 && c.word(r, 9) == kPlainHole) {
            ++holes;
            continue;
        }
        if (t == PCB_EDGE) {
            if (edge_second_of_pair(c, r)) continue;
            const EdgeKind kind{c.word(r, 11), c.word(r, 18), c.word(r, 19), edge_double_sided(c, r)};
            auto it = std::find_if(edges.begin(), edges.end(), [&](const auto& e) { return e.first == kind; });
            if (it != edges.end()) ++it->second;
            else if (edges.size() < PCHK_EDGE_KINDS) edges.push_back({kind, 1});
            else ++categories[0].parts;
            continue;
        }
        const std::string label = label_of(c.s, r, 6);
        if (ic_label(label)) {
            // The pad count comes from word 9 for a pad group, from word 11 otherwise.
            const int32_t pads = c.word(r, t == PCB_PAD_GROUP ? 9 : 11);
            // A new pad count opens a line only while fewer than PCHK_IC_KINDS exist; a further IC
            // falls to slot 0 below.
            if (ics.count(pads) || ics.size() < PCHK_IC_KINDS) {
                Tally& ic = ics[pads];
                ++ic.parts;
                ic.sockets += socket;
                continue;
            }
        }
        Tally& tally = categories[ic_label(label) ? 0 : pchk_label_category(label)];
        ++tally.parts;
        tally.sockets += socket;
    }
    std::vector<std::string> lines;
    // The bill lists categories 1-22, reference holes, ground planes, ICs by ascending pad count,
    // edge kinds in the order first met, and the unidentified last.
    for (int k = 1; k <= kCategories; ++k) {
        const Tally& n = categories[k];
        if (n.parts == 0) continue;
        // Three resistors, one with a socket: "\n  3 Resistors  1 requiring socket".
        lines.push_back(text_format("\n%3ld", n.parts) + kDescriptions[k + 10] + plural(k + 10, n.parts) +
                        socket_note(n.sockets));
    }
    if (holes) lines.push_back(text_format("\n%3ld", holes) + kDescriptions[kReferenceHole] + plural(kReferenceHole, holes));
    if (planes) lines.push_back(text_format("\n%3ld", planes) + kDescriptions[kGroundPlane] + plural(kGroundPlane, planes));
    for (const auto& [pads, n] : ics)
        lines.push_back(text_format("\n%3ld%3ld", n.parts, static_cast<long>(pads)) + kDescriptions[5] + plural(5, n.parts) +
                        socket_note(n.sockets));
    for (const auto& [kind, count] : edges) {
        std::string line = text_format("\n%3ld%3ld", count, static_cast<long>(kind.contacts)) + kDescriptions[6] + plural(6, count);
        // Keys at 3 and 7 add " with polarising key in position 3 and 7"; key2 is shown only when
        // key1 is set.
        if (kind.key1) {
            line += kDescriptions[8] + text_format("%ld", static_cast<long>(kind.key1));
            if (kind.key2) line += text_format(" and %ld", static_cast<long>(kind.key2));
        }
        if (kind.double_sided) line += kDescriptions[9];
        lines.push_back(line);
    }
    if (categories[0].parts)
        lines.push_back(text_format("\n%3ld", categories[0].parts) + kDescriptions[kUnidentified] +
                        plural(kUnidentified, categories[0].parts));
    return lines;
}

void pchk_components_report() { write_report("Component", pchk_components_lines); }

// ---- Conn. status ------------------------------------------------------------------------------

namespace {

// The end (0 start, 1 end) of the track at record is of the kind.
bool end_of_kind(const PcmdChain& c, int32_t r, int end, PchkEndKind kind) {
    // Word 8 + end holds the identity the end is tied to; 0 means floating.
    const int32_t identity = c.word(r, 8 + end);
    if (kind == PCHK_ENDS_FLOATING) return identity == 0;
    // A negative identity always counts as unconnected.
    if (identity < 0) return true;
    // A tie whose element no longer carries the identity named is no tie.
    const int32_t element = c.word(r, 6 + end);
    // A positive identity counts as unconnected when word 6 + end no longer starts an element
    // whose word 0 is that identity.
    return identity > 0 && !(c.is_start(element) && c.word(element, 0) == identity);
}

}  // namespace

std::vector<int32_t> pchk_track_ends(PchkEndKind kind) {
    const PcmdChain c;
    std::vector<int32_t> out;
    for (int32_t r : c.starts) {
        const int32_t layer = c.word(r, 10);
        // Only tracks on layers C through NC are checked; a track with both ends of the kind is
        // listed once.
        if (c.type(r) != PCB_TRACK || layer < LAYER_C || layer > LAYER_NC) continue;
        if (end_of_kind(c, r, 0, kind) || end_of_kind(c, r, 1, kind)) out.push_back(r);
    }
    return out;
}

std::vector<std::string> pchk_track_end_lines(PchkEndKind kind, const std::vector<int32_t>& tracks) {
    const char* name = kind == PCHK_ENDS_FLOATING ? "floating" : "unconnected";
    if (tracks.empty()) return {text_format("\nNo %s track ends detected.", name)};
    const PcmdChain c;
    std::vector<std::string> entries;
    for (int32_t r : tracks) {
        char tag[4];
        pcmd_layer_code(PCB_TRACK, c.word(r, 10), tag, sizeof tag);
        // Each entry is " T", the track's number and its layer tag; twelve go to a line.
        entries.push_back(text_format(" T%ld", static_cast<long>(pcb_id_number(c.word(r, 0)))) + tag);
    }
    std::vector<std::string> lines;
    wrap_entries(&lines, text_format("\nThe following tracks have %s ends :", name), entries, 12, "\n");
    return lines;
}

void pchk_track_ends_report() {
    EditorState& e = pcb_editor();
    if (!e.work_store) return;
    const bool colour = pui_ask_yes_no_here("Colour trace") != 0;
    if (e.quit || e.abort) return;
    BufferedFile* report = nullptr;
    if (!open_report(&report, "Floating Track ends")) return;
    std::vector<std::string> lines;
    // Floating ends, then unconnected ones, go into one report; with Colour trace every track
    // found is drawn highlighted.
    for (PchkEndKind kind : {PCHK_ENDS_FLOATING, PCHK_ENDS_UNCONNECTED}) {
        const std::vector<int32_t> tracks = pchk_track_ends(kind);
        const std::vector<std::string> pass = pchk_track_end_lines(kind, tracks);
        lines.insert(lines.end(), pass.begin(), pass.end());
        if (colour)
            for (int32_t r : tracks) pcb_redraw(r, 1, 0, 0, PCB_COLOUR_HIGHLIGHT);
    }
    finish_report(report, lines);
}

// ---- Power connections -------------------------------------------------------------------------

std::vector<std::string> pchk_power_lines(bool only_voltage, int32_t voltage,
                                          std::vector<std::pair<int32_t, int32_t>>* pads) {
    const PcmdChain c;
    VoltageLayerTable table;
    pcb_read_voltage_table(c.s, &table);
    std::vector<std::string> lines;
    for (int layer = LAYER_C; layer <= LAYER_NC; ++layer) {
        // Only layers in use are reported; with a single voltage, layers of any other voltage are
        // left out.
        if (!table.flag[layer] || (only_voltage && table.voltage[layer] != voltage)) continue;
        std::vector<std::string> entries;
        for (int32_t r : c.starts) {
            const int t = c.type(r);
            // Only components and vias are searched for pads tied to a layer.
            if (t != PCB_COMPONENT && t != PCB_VIA) continue;
            int32_t last_pad = 0;
            for (const PcmdConnection& w : pcmd_connections(c, r)) {
                // A pad is tied to a layer when its connection word holds -(10 + layer), -12 for
                // layer 2; a connection of the pad just listed is skipped so that pad appears once
                // there.
                if (w.pad == last_pad || c.word(r, w.word) != -(10 + layer)) continue;
                last_pad = w.pad;
                entries.push_back(text_format(" %c%ld,%ld", pcb_type_letter(t), static_cast<long>(pcb_id_number(c.word(r, 0))),
                                              static_cast<long>(w.pad)));
                // Pads are gathered for the colour trace; a pad tied to two layers is gathered
                // twice.
                if (pads) pads->push_back({r, w.pad});
            }
        }
        char tag[4];
        pcmd_layer_code(PCB_TRACK, layer, tag, sizeof tag);
        std::string line = std::string("\n") + tag + text_format(" at %ld Volts ", static_cast<long>(table.voltage[layer]));
        if (entries.empty()) {
            lines.push_back(line + "is unconnected.");
            continue;
        }
        // Eight pads to a line, each further line indented by ten spaces.
        wrap_entries(&lines, line + "is connected to :", entries, 8, "\n          ");
    }
    return lines;
}

namespace {

// The voltage of "\nVoltage = ", a plain number between the lowest and highest voltage of the
// layers in use. False for an empty answer or ended input.
bool ask_voltage(const VoltageLayerTable& table, int32_t* voltage) {
    double low = 0, high = 0;
    bool first = true;
    // The range spans only layers in use; the first such layer sets both bounds.
    for (int k = 0; k < 8; ++k) {
        if (!table.flag[k]) continue;
        if (first || table.voltage[k] < low) low = table.voltage[k];
        if (first || table.voltage[k] > high) high = table.voltage[k];
        first = false;
    }
    EditorState& e = pcb_editor();
    for (;;) {
        char answer[81];
        pui_prompt_line(answer, sizeof answer, "\nVoltage = ", TEXT_TRIM_BOTH);
        // An abort or an empty answer ends the question with false.
        if (e.abort || answer[0] == '\0') return false;
        double value = 0;
        if (!pui_parse_real(answer, &value)) {
            pui_message("\nIllegal value.", 0);
            continue;
        }
        // A number outside the range is asked for again, after the message.
        if (value < low || value > high) {
            pui_message(text_format("\nSorry, must be between %lf and %lf", low, high).c_str(), 0);
            continue;
        }
        // Layers carry whole volts: a fraction names none of them.
        *voltage = value == static_cast<int32_t>(value) ? static_cast<int32_t>(value) : PCMD_NO_VOLTAGE;
        return true;
    }
}

}  // namespace

void pchk_power_connections_report() {
    EditorState& e = pcb_editor();
    if (!e.work_store) return;
    VoltageLayerTable table;
    pcb_read_voltage_table(e.work_store, &table);
    int in_use = 0;
    for (int k = 0; k < 8; ++k) in_use += table.flag[k] != 0;
    if (in_use == 0) {
        pui_message("\nNo internal supply layer in use.", 0);
        return;
    }
    bool only_voltage = false;
    int32_t voltage = 0;
    // The single-voltage question is asked only when more than one layer is in use; with one, that
    // layer is reported.
    if (in_use > 1) {
        only_voltage = pui_ask_yes_no_here("Single Voltage only") != 0;
        if (e.quit || e.abort) return;
        if (only_voltage && !ask_voltage(table, &voltage)) return;
    }
    const bool colour = pui_ask_yes_no_here("Colour trace") != 0;
    if (e.quit || e.abort) return;
    BufferedFile* report = nullptr;
    if (!open_report(&report, "Internal Supply Layer")) return;
    std::vector<std::pair<int32_t, int32_t>> pads;
    const std::vector<std::string> lines = pchk_power_lines(only_voltage, voltage, &pads);
    if (colour) {
        // Each gathered pad is drawn highlighted at its position; a pad whose position is not
        // found is skipped.
        for (const auto& [record, pad] : pads) {
            PcbElementView v;
            pcb_element_view(e.work_store, record, &v);
            int32_t x = 0, y = 0;
            if (pcb_pad_position_words(v.w, v.type, pad, &x, &y)) pcb_draw_pad(v, pad, x, y, PCB_COLOUR_HIGHLIGHT);
        }
    }
    finish_report(report, lines);
}

// ---- Label changes -----------------------------------------------------------------------------

std::vector<std::string> pchk_label_lines() {
    const PcmdChain c;
    std::vector<std::string> lines;
    long unlabelled = 0;
    for (int32_t r : c.starts) {
        if (!listed(c, r)) continue;
        const int t = c.type(r);
        const std::string label = label_of(c.s, r, 6);
        // The type letter and a number padded to four places, so 12 gives "  12" after the letter.
        std::string line = text_format("\n%c%4ld", pcb_type_letter(t), static_cast<long>(pcb_id_number(c.word(r, 0))));
        if (t == PCB_EDGE || t == PCB_FLAT_PACK) {
            char tag[4];
            // Edge connectors and flat packs show their layer tag; other elements show two spaces
            // to keep the columns.
            pcmd_layer_code(t, c.word(r, 10), tag, sizeof tag);
            line += tag;
        } else {
            line += "  ";
        }
        // " a " marks an element for which pcmd_label_of is nonzero.
        line += pcmd_label_of(c, r) ? " a   <" : "     <";
        line += label + ">";
        if (t != PCB_EDGE) {
            // The former label in word 29 is shown when it is set and differs; edge connectors
            // never show it.
            const std::string former = label_of(c.s, r, 29);
            if (!former.empty() && former != label) line += " was <" + former + ">";
        }
        lines.push_back(line);
        // An unlabelled element is still listed, as "<>", and counted for the closing line.
        if (label.empty()) ++unlabelled;
    }
    // One gives "entity." and more give "entities.".
    if (unlabelled) lines.push_back(text_format("\n%ld unlabelled entit%s", unlabelled, unlabelled == 1 ? "y." : "ies."));
    return lines;
}

void pchk_label_report() { write_report("Component Label", pchk_label_lines); }
