// Opening a result file and reading its header values.
#include "simulation/simresult/resrun.h"

#include <cmath>

#include "base/text.h"
#include "platform/files.h"
#include "platform/raster/raster.h"
#include "simulation/common/normal.h"
#include "simulation/simresult/resdialog.h"

namespace {

bool answer_is(const std::string& answer, char letter) {
    return !answer.empty() && text_upper_char(answer[0]) == letter;
}

// Waits for a file that exists but cannot be opened yet (a run still writing it).
bool open_when_ready(ResultFile& f, const std::string& name, ResOpen* opened) {
    bool waited = false;
    for (;;) {
        // A directory of that name opens but reads nothing: it is no file to read yet.
        *opened = plat_is_directory(name.c_str()) ? RES_MISSING : res_file_open(f, name.c_str());
        if (*opened != RES_MISSING) break;
        if (!waited) res_show("Design is not available (maybe simulation not ready)\n");
        waited = true;
        res_show("Not ready. ");
        if (answer_is(res_ask("Try again: /Yes/"), 'N')) return false;
        // A close of the window at the question ends the wait: the loop takes the close.
        if (ras_close_requested()) return false;
    }
    if (waited) res_show("Ready!\n");
    return true;
}

// The question after an improper termination; true when the user wants it read.
bool accept_improper() {
    res_log("TVK304 Improper termination of simulation result file.\n");
    if (!answer_is(res_ask("Do you want me to try to read it anyhow? /NO/ "), 'Y')) return false;
    res_show("OK, I'll do my very best, but I may crash.\n");
    res_show("WARNING! Mean time values may be too high.\n");
    res_show("WARNING! Number of transitions may be incorrect.\n");
    res_show("WARNING! Number of undefined transitions may be incorrect.\n");
    res_show("WARNING! Number of uninitialized connections may be incorrect.\n");
    res_show("WARNING! Number of error messages may be incorrect.\n");
    return true;
}

// Counts the transition records from the first one on (up to the first record that is
// none: the end of the file, or the trailer of the text form) and takes the largest time.
void scan_records(ResultFile& f, ResultRun& run) {
    res_show("Must scan the entire result file. It may take a while.");
    int32_t last = run.first_transition - 1;
    double end = run.start_time;
    QueueRecord q;
    for (int64_t n = run.first_transition; n <= f.records; ++n) {
        if (res_file_read(f, static_cast<int32_t>(n), &q) == RES_NOT_RECORD) break;
        last = static_cast<int32_t>(n);
        if (std::isfinite(q.time) && q.time > end) end = q.time;
    }
    run.last_record = last;
    run.end_time = end;
    res_show(" (OK).\n");
}

ResRunResult refuse(ResultFile& f) {
    res_file_close(f);
    return RESRUN_REFUSED;
}

}  // namespace

std::string resrun_stamp(const std::string& text) {
    return text.size() > 19 ? text.substr(text.size() - 19) : text;
}

double resrun_initial_window(double span) {
    if (span <= 10000.0) return span;
    if (span <= 50000.0) return span / 10.0;
    return span / 20.0;
}

ResRunResult resrun_open(const char* design, ResultFile& f, ResultRun& run) {
    run = ResultRun{};
    std::string name = text_format("%s.sir", design);
    if (!plat_exists(name.c_str())) name = text_format("%s.que", design);
    if (!plat_exists(name.c_str())) {
        res_show("No result file found. (Probably simulation not yet running)\n");
        return RESRUN_REFUSED;
    }
    ResOpen opened = RES_MISSING;
    if (!open_when_ready(f, name, &opened)) return refuse(f);
    if (opened == RES_EMPTY) {
        res_log("TVK301 Simulation result file is empty.");
        return refuse(f);
    }
    // A first record that is no whole record of 80 columns: the header is unreadable.
    if (opened == RES_TRUNCATED) {
        res_log("TVK302 Blank line in simulation result file.");
        return refuse(f);
    }
    run.form = f.form;
    ResultHeader h;
    bool header = res_file_header(f, &h);
    int32_t header_records = f.form == RES_FORM_TEXT ? RES_TEXT_HEADER_RECORDS : RES_BINARY_HEADER_RECORDS;
    if (!header || h.first_transition <= header_records || h.first_transition > f.records + 1) {
        if (f.form == RES_FORM_TEXT) {
            res_log("TVK302 Blank line in simulation result file.");
        } else {
            res_log("TVK303 No result. Simulator crash in pre-zero initialization phase.");
        }
        return refuse(f);
    }
    if (h.status == RES_STATUS_INITIAL || (f.form == RES_FORM_BINARY && h.status != RES_STATUS_SETTLED &&
                                           h.status != RES_STATUS_COMPLETE)) {
        res_log("TVK303 No result. Simulator crash in pre-zero initialization phase.");
        return refuse(f);
    }
    if (f.form == RES_FORM_TEXT) {
        for (int k = 0; k < 3; ++k) {
            std::string raw;
            res_file_read_raw(f, k + 1, &raw);
            run.texts[k] = text_trimmed(k == 0 ? raw.substr(0, 50) : raw, TEXT_TRIM_BOTH, TEXT_BLANKS_SPACE);
        }
    }
    run.first_transition = h.first_transition;
    run.start_time = h.start_time;
    if (h.status == RES_STATUS_SETTLED) {
        if (!accept_improper()) return refuse(f);
        run.incomplete = true;
        scan_records(f, run);
    } else {
        run.end_time = h.current_time;
        // A count beyond the records the file holds is cut to them.
        run.last_record = h.records < f.records ? h.records : static_cast<int32_t>(f.records);
        if (run.last_record < run.first_transition - 1) run.last_record = run.first_transition - 1;
    }
    run.transitions = h.transitions;
    run.to_x = h.to_x;
    run.connections = h.connections;
    run.errors = h.errors;
    run.quality = h.confidence_percent;
    run.single_driver_resolution = h.connection_delay == 0;
    run.quantile = prob_normal_quantile(run.quality / 100.0);
    run.span = run.end_time - run.start_time;
    if (!(run.span >= 1.0) || !std::isfinite(run.span)) run.span = 1.0;
    return RESRUN_OPENED;
}
