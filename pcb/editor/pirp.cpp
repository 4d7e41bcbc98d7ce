// The back-annotation block of a run and its file.
#include "pcb/editor/pirp.h"

#include <cstdio>

#include "base/datetime.h"
#include "base/elog.h"
#include "base/fs.h"
#include "pcb/board/board.h"
#include "pcb/editor/peditor.h"
#include "platform/files.h"

namespace {

// Values start after a keyword field of 13 columns (the two parts of a gate swap one column
// earlier); the first of two names on a line fills 24 columns.
constexpr size_t kValueIndent = 13;
constexpr size_t kGateIndent = 12;
constexpr size_t kNameColumns = 24;

struct IrpState {
    bool open = false;
    std::string block;
};
IrpState g_irp;

bool escaped(unsigned char c, bool first, bool quoted) {
    if (c < 32 || c == 127 || c == '%' || c == '"') return true;
    if (quoted) return false;
    return c == ' ' || (first && c == '.');
}

std::string escape(const std::string& text, bool quoted) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (escaped(c, i == 0, quoted)) {
            char code[8];
            std::snprintf(code, sizeof code, "%%%04u", static_cast<unsigned>(c));
            out += code;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Two names on one line: the first in 24 columns, and always a blank before the second.
std::string pair_line(size_t indent, const std::string& first, const std::string& second) {
    std::string line = std::string(indent, ' ') + pui_irp_name(first);
    const size_t width = indent + kNameColumns;
    if (line.size() < width) line.append(width - line.size(), ' ');
    else line += ' ';
    return line + pui_irp_name(second) + "\n";
}

}  // namespace

std::string pui_irp_name(const std::string& name) { return escape(name, false); }

int pui_open_backannotation() {
    if (g_irp.open) return 1;
    EditorState& e = pcb_editor();
    if (!e.netlist_loaded) return 0;
    char stamp[DATE_TIME_TEXT];
    date_time_text(stamp);
    for (char* c = stamp; *c; ++c)
        if (*c == '-' || *c == ',' || *c == ':') *c = ' ';
    const std::string title = e.work_store ? ws_text_field(e.work_store, 1, PCB_RECORD1_TEXTS[0].word,
                                                           PCB_RECORD1_TEXTS[0].capacity)
                                           : std::string();
    g_irp.block = std::string(".HEA\n.TIM         ") + stamp + "\n.JOB         \"" + escape(title, true) +
                  "\"\n.APP         \"" + escape(e.program_name, true) + "\"\n.TYP         INCREMENTAL\n";
    g_irp.open = true;
    return 1;
}

int pui_irp_rename(const std::string& old_label, const std::string& new_label) {
    if (!pui_open_backannotation()) return 0;
    g_irp.block += ".REN_COM\n" + pair_line(kValueIndent, old_label, new_label);
    return 1;
}

int pui_irp_swap_pins(const std::string& part, const std::string& first_pin, const std::string& second_pin) {
    if (!pui_open_backannotation()) return 0;
    g_irp.block += ".SWA_PIN     " + pui_irp_name(part) + "\n" + pair_line(kValueIndent, first_pin, second_pin);
    return 1;
}

int pui_irp_swap_gates(const std::string& first_part, const std::string& second_part,
                       const std::vector<std::pair<std::string, std::string>>& pins) {
    if (!pui_open_backannotation()) return 0;
    g_irp.block += ".SWA_GAT\n" + pair_line(kGateIndent, first_part, second_part);
    for (const auto& p : pins) g_irp.block += pair_line(kValueIndent, p.first, p.second);
    return 1;
}

const std::string& pui_backannotation_block() { return g_irp.block; }

PuiIrpResult pui_close_backannotation(const char* design) {
    if (!g_irp.open) return PUI_IRP_NONE;
    const std::string text = g_irp.block + ".END\n";
    pui_discard_backannotation();
    char name[300];
    std::snprintf(name, sizeof name, "%s.irp", design ? design : "");
    // A block that cannot be appended whole is cut off again, so that the file is what it was
    // (a file that was not there is removed); only a regular file can be put back so.
    const FsAppendMark mark = fs_append_mark(name);
    PlatStream* f = plat_stream_open(name, PLAT_STREAM_APPEND);
    bool ok = f != nullptr;
    if (f) {
        ok = plat_stream_write(f, text.data(), text.size());
        ok = plat_stream_close(f) == 0 && ok;
    }
    if (ok) return PUI_IRP_WRITTEN;
    fs_append_undo(mark, name);
    char message[340];
    std::snprintf(message, sizeof message, "\nCan't write %s", name);
    elog_write(message);
    return PUI_IRP_FAILED;
}

void pui_discard_backannotation() { g_irp = IrpState{}; }
