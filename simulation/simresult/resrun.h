// Opening a simulation result and keeping the values of its header: the result file is
// "<design>.sir", or "<design>.que" when no ".sir" exists, in the text or the binary form
// of the result-file codec (simulation/common/result_file.h).
#pragma once

#include <cstdint>
#include <string>

#include "simulation/common/result_file.h"

// What the analysis keeps of a result's header.
struct ResultRun {
    ResForm form = RES_FORM_TEXT;
    std::string texts[3];            // text form: record 1 columns 1-50, records 2 and 3, trimmed
    double start_time = 0.0;         // ns
    double end_time = 0.0;           // ns; the largest record time of an incomplete result
    double span = 1.0;               // end time - start time, at least 1.0 ns
    int32_t first_transition = RES_TEXT_FIRST_TRANSITION;   // record number
    int32_t last_record = 0;         // number of the last transition record (the header
                                     // records are counted in the numbering)
    int32_t transitions = 0;
    int32_t to_x = 0;
    int32_t connections = 0;         // the header's count (the network's connections)
    int32_t errors = 0;
    double quality = 0.0;            // quality factor, percent
    double quantile = 0.0;           // its normal quantile
    bool single_driver_resolution = false;   // the run had no connection delay
    bool incomplete = false;         // an improper termination that the user accepted
};

// The last 19 characters of a header text (all of it when shorter): where records 2 and 3
// keep the network and stimuli stamps.
std::string resrun_stamp(const std::string& text);

enum ResRunResult : int {
    RESRUN_OPENED = 0,
    RESRUN_REFUSED = 1,              // the message was given; the file is closed
};

// Finds, opens and checks the result of a design and reads its header into run (the
// start of loading): "No result file found. ..." when neither file exists; while the
// file cannot be opened the user is asked whether to try again; TVK301 (empty), TVK302
// (a first record shorter than 80 columns, or a header that does not read), TVK303 (a run
// that broke off during the initial evaluation); an improper termination (TVK304) is read
// only when the user answers yes, and then every transition record is scanned for the
// record count and the end time. On RESRUN_OPENED f stays open for the records.
ResRunResult resrun_open(const char* design, ResultFile& f, ResultRun& run);

// The initial width of the time window for a span: the span up to 10000 ns, a tenth of it
// up to 50000 ns, else a twentieth.
double resrun_initial_window(double span);
