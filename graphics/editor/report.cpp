// Report files: choosing, writing, displaying in the dialogue window and printing.
#include "graphics/editor/report.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "base/cfg.h"
#include "base/elog.h"
#include "base/fs.h"
#include "base/lgn.h"
#include "base/text.h"
#include "graphics/tw.h"
#include "platform/files.h"
#include "platform/raster/raster.h"

namespace {

constexpr size_t kNameCap = 81;
constexpr size_t kLineCap = 1024;

int ask(const ReportContext& c, const char* question) { return yn_ask(c.box, c.view, question, c.x, c.y, 0); }

// Reads a name after a prompt, blanks removed on both sides; empty when none was given, and
// without reading while a close of the window waits for the command loop (the NO a close
// gave a question is no answer, and the user is not asked to type a name).
void read_name(const ReportContext& c, const char* prompt, char* out, size_t cap) {
    if (cap > 0) out[0] = '\0';
    if (ras_close_requested()) return;
    if (c.busy) c.busy(0);
    tw_read_line(out, cap, prompt ? prompt : "", TEXT_TRIM_BOTH);
    if (c.busy) c.busy(1);
}

void cant_open(const char* name) {
    char message[kNameCap + 16];
    std::snprintf(message, sizeof message, "\nCan't open %s", name);
    tw_print(message, 1);
}

// A report open for writing: the name it was asked under, the new file it goes into beside
// a file it supersedes, and whether a write has failed (nothing more is written then).
struct OpenReport {
    std::string name;
    FsReplacement out;
    bool failed = false;
};

std::map<BufferedFile*, OpenReport>& open_reports() {
    static std::map<BufferedFile*, OpenReport> reports;
    return reports;
}

// Opens a report for writing. A regular file (or a new one) is written into a new file beside
// it that takes its name only once the report is whole; a port, a device or a named pipe is
// written directly.
BufferedFile* open_for_writing(const char* name) {
    OpenReport report;
    report.name = name;
    fs_replace_begin(&report.out, name);
    // A write-protected report is opened in place, so that its open fails and says so.
    if (!report.out.temp.empty() && plat_is_read_only(report.out.target.c_str())) fs_replace_in_place(&report.out);
    BufferedFile* f = bf_open(report.out.temp.empty() ? name : report.out.temp.c_str(), BF_WRITE, REPORT_BUFFER);
    // Where no new file can be made beside it, the report is written in place.
    if (!f && !report.out.temp.empty()) {
        fs_replace_in_place(&report.out);
        f = bf_open(name, BF_WRITE, REPORT_BUFFER);
    }
    if (f) open_reports()[f] = std::move(report);
    return f;
}

// Chooses the report file and opens it; null when the user gave no name.
BufferedFile* choose_report(const ReportContext& c, bool writing) {
    char name[kNameCap];
    bool offer_default = true;
    for (;;) {
        if (offer_default && ask(c, "Report file = temp.rpt") == YN_YES) {
            text_copy(name, sizeof name, "temp.rpt");
        } else {
            read_name(c, c.prompt, name, sizeof name);
            if (name[0] == '\0') return nullptr;
        }
        offer_default = false;
        if (writing && fs_file_exists(name)) {
            char question[kNameCap + 40];
            std::snprintf(question, sizeof question, "%s already exists, supersede it", name);
            if (ask(c, question) != YN_YES) continue;
        }
        BufferedFile* f = writing ? open_for_writing(name) : bf_open(name, BF_READ, REPORT_BUFFER);
        if (f) return f;
        cant_open(name);
    }
}

}  // namespace

BufferedFile* rpt_open(const ReportContext& context) { return choose_report(context, true); }

int rpt_line(BufferedFile* report, const char* text) {
    if (!text) return 1;
    if (!report) {
        tw_print(text, 1);
        return 1;
    }
    auto open = open_reports().find(report);
    if (open != open_reports().end() && open->second.failed) return 0;
    if (bf_write_text(report, text)) return 1;
    if (open != open_reports().end()) open->second.failed = true;
    return 0;
}

int rpt_close(BufferedFile* report) {
    if (!report) return 1;
    OpenReport open;
    auto it = open_reports().find(report);
    if (it != open_reports().end()) {
        open = std::move(it->second);
        open_reports().erase(it);
    }
    bool whole = !open.failed && bf_write_text(report, "\n") && bf_flush(report, BF_FLUSH_ALL);
    // What a failed write left in the buffer is given up: the report is not whole anyway.
    if (!whole) report->current = report->start;
    // With nothing left to write the close fails only at the handle; the record is kept then.
    if (!bf_close(report)) {
        bf_close(report);
        whole = false;
    }
    if (fs_replace_end(&open.out, whole) == 1) return 1;
    if (!open.name.empty()) {
        char message[kNameCap + 64];
        std::snprintf(message, sizeof message, "\nCXE006 - Can't write complete record for %s\n", open.name.c_str());
        elog_write(message);
    }
    return 0;
}

void rpt_display(const ReportContext& context) {
    BufferedFile* f = choose_report(context, false);
    if (!f) return;
    DialogueWindow& w = tw_window();
    int ring = w.ring_size, visible = w.visible, shown = w.shown;
    tw_show(0);
    tw_set_line_count(REPORT_DISPLAY_LINES);
    tw_set_visible_lines(REPORT_DISPLAY_VISIBLE);
    tw_clear();
    char line[kLineCap];
    bool first = true;
    while (bf_read_line(f, line, sizeof line)) {
        if (!first) tw_print("\n", 0);
        tw_print(line, 0);
        first = false;
    }
    bf_close(f);
    tw_show(1);
    int view = -1;
    double x = context.x, y = context.y;
    editor_read_event(context.box.read_event, &view, &x, &y);
    tw_show(0);
    // Fewer visible lines first, so that the ring is rebuilt at its own size.
    tw_set_visible_lines(visible);
    tw_set_line_count(ring);
    if (shown) tw_show(1);
    if (context.redraw) context.redraw();
}

void rpt_printer_port(char* out, size_t cap) {
    text_copy(out, cap, "LPT1");
    TextStream* s = lgn_open_config("printer.ini", nullptr);
    if (!s) return;
    char line[CFG_LINE];
    while (cfg_read_line(line, sizeof line, s)) {
        if (std::strncmp(line, "#PORT", 5) != 0) continue;
        char port[CFG_LINE];
        text_trim(port, sizeof port, line + 5, TEXT_TRIM_BOTH, ' ');
        if (port[0] != '\0') text_copy(out, cap, port);
        break;
    }
    plat_stream_close(s);
}

void rpt_print(const ReportContext& context) {
    BufferedFile* f = choose_report(context, false);
    if (!f) return;
    char port[kNameCap];
    rpt_printer_port(port, sizeof port);
    char question[kNameCap + 20];
    std::snprintf(question, sizeof question, "Printer port = %s", port);
    if (ask(context, question) != YN_YES) read_name(context, "\nPrinter port = ", port, sizeof port);
    BufferedFile* out = port[0] != '\0' ? bf_open(port, BF_WRITE, REPORT_BUFFER) : nullptr;
    if (!out) {
        if (port[0] != '\0') cant_open(port);
        bf_close(f);
        return;
    }
    // A printer that stops taking lines ends the copy: each further line would wait out the
    // port's time limit again.
    char line[kLineCap];
    bool written = true;
    while (written && bf_read_line(f, line, sizeof line))
        written = bf_write_text(out, line) && bf_write_text(out, "\n");
    if (!bf_close(out) || !written) {
        char message[kNameCap + 16];
        std::snprintf(message, sizeof message, "\nCan't write %s", port);
        tw_print(message, 1);
    }
    bf_close(f);
}
