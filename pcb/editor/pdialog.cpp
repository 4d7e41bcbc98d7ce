// Messages on the dialogue line, display units and the heading of report files.
#include "pcb/editor/pdialog.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/bfile.h"
#include "graphics/gk.h"
#include "graphics/tw.h"
#include "pcb/board/board.h"
#include "pcb/editor/peditor.h"

// With end_echo set, the two echo calls with zero and null arguments end any running rubber-band
// or polyline echo before the text is printed. The flag set last makes the next pui_clear_dialogue
// leave this message on the line.
void pui_message(const char* text, int end_echo) {
    if (end_echo) {
        gk_echo_rubber_band(0, 0.0, 0.0);
        gk_echo_polyline(0, 0, nullptr, nullptr);
    }
    tw_print(text, 1);
    pcb_editor().message_shown = true;
}

// Works as a one-shot guard with pui_message: the first call after a message only resets the flag,
// and the call after that clears the line.
void pui_clear_dialogue() {
    EditorState& e = pcb_editor();
    if (!e.message_shown) tw_clear();
    e.message_shown = false;
}

double pui_to_display_units(double mils) {
    // For example, 1500 mils give 1.5 inches, which reads 1.5 in inches or 38.1 in millimetres.
    const double inches = mils * 0.001;
    return pcb_editor().defaults.unit ? inches * 25.4 : inches;
}

std::string pui_display_length_text(double mils) {
    char text[48];
    // snprintf bounds the text to the 48-byte buffer; 1500 mils read "1.500" in inches or "38.10"
    // in millimetres.
    std::snprintf(text, sizeof text, pcb_editor().defaults.unit ? "%1.2lf" : "%1.3lf", pui_to_display_units(mils));
    return text;
}

const char* pui_unit_text() { return pcb_editor().defaults.unit ? "(mm)" : "(in)"; }

void pui_report_heading(BufferedFile* stream, const char* title) {
    if (!stream) return;
    const EditorState& e = pcb_editor();
    WordStore* s = e.work_store;
    // created and revised are filled from words 2 and 3 of record 1 only when a store exists;
    // without one they are left empty below.
    char today[16], created[16], revised[16];
    pcb_date_text(today, sizeof today, pcb_today_packed());
    char board_title[256] = "", sheet[256] = "", designer[256] = "";
    long revision = 0;
    if (s) {
        ws_get_text(s, 1, PCB_RECORD1_TEXTS[0].word, board_title, sizeof board_title, PCB_RECORD1_TEXTS[0].capacity);
        ws_get_text(s, 2, PCB_RECORD2_TEXTS[1].word, sheet, sizeof sheet, PCB_RECORD2_TEXTS[1].capacity);
        ws_get_text(s, 1, PCB_RECORD1_TEXTS[1].word, designer, sizeof designer, PCB_RECORD1_TEXTS[1].capacity);
        // Word 13 of record 1 gives the revision, printed as its absolute value, so a stored -3
        // reads "Rev. No. 3".
        revision = std::labs(static_cast<long>(ws_peek(s, 1, 13)));
        pcb_date_text(created, sizeof created, ws_peek(s, 1, 2));
        pcb_date_text(revised, sizeof revised, ws_peek(s, 1, 3));
    } else {
        created[0] = revised[0] = '\0';
    }
    std::string out;
    char buf[512];
    // buf is reused for each formatted piece; a null title prints as nothing.
    std::snprintf(buf, sizeof buf, "\n%s %s Report  %s\n\n Title  <", e.program_name.c_str(), title ? title : "", today);
    out += buf;
    out += board_title;
    out += "> Sheet No. <";
    out += sheet;
    std::snprintf(buf, sizeof buf, ">  Rev. No. %ld\n", revision);
    out += buf;
    std::snprintf(buf, sizeof buf, " Created %s", created);
    out += buf;
    std::snprintf(buf, sizeof buf, "     Last Revised %s", revised);
    out += buf;
    out += "  Drawn by : ";
    out += designer;
    out += "\n\n";
    bf_write_text(stream, out.c_str());
}
