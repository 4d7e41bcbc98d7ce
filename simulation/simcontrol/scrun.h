// RUN SIMULATOR and SUBMIT SIMULATION: from the form to a started simulator.
//
// A run checks the form, compiles the network file (netc.h), writes the parameter block
// (sysparams.h), deletes the design's old results, saves the defaults file and the
// hand-over file and writes "NXTPRG2.BAT", the batch file that the launcher runs to start
// the simulator ("ECHO OFF", "<simulator> <design> <NO|YES>", "ECHO OFF", the program of
// the logical name "CAD"; CR LF line ends). The caller then closes the graphics and ends
// the program with exit code 0.
#pragma once

#include <string>

// What sc_delete_old_file found. A write-protected file (plat_is_read_only) is not deleted.
enum ScDeleteResult : int {
    SC_DELETED = 0,
    SC_NO_FILE = 1,
    SC_NOT_DELETED = 2,    // "TVK220 The old file %s could not be deleted!" logged
};
ScDeleteResult sc_delete_old_file(const std::string& file_name);

enum ScRunMode : int { SC_SUBMIT_SIMULATION = 0, SC_RUN_SIMULATOR = 1 };
enum ScRunResult : int {
    SC_RUN_STOPPED = 0,    // a check or a step failed (its message shown); back to the form
    SC_RUN_STARTED = 1,    // every file is written: close the graphics and exit with 0
};
// The run; both modes do the same. The error flag is cleared first and stays set when a
// step failed. Without a simulator program (key "B") "Can't find entry for the simulator"
// is logged and nothing is written. The design name is lower-cased once the parameter block is written. The
// old results are deleted in the order ".mes", ".sta", ".log", ".sir", ".que", ".rpt";
// the first of the five results that cannot be deleted stops the run, the report file
// does not. "NXTPRG2.BAT" is written under a new name and renamed over an old one; when
// that fails "TVK215 Can't write: NXTPRG2.BAT" is logged and the run stops.
ScRunResult sc_run_simulator(ScRunMode mode);

// The text of "NXTPRG2.BAT" for the simulator's program path, the design, the result-form
// argument and the translation of "CAD" ('/' turned into '\' in both paths).
std::string sc_batch_text(const std::string& simulator, const std::string& design, const char* result_form,
                          const std::string& cad);
