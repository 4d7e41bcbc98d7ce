// The road from the form to the simulator: checks, network file, parameter block, old
// results, defaults, hand-over and the batch file.
#include "simulation/simcontrol/scrun.h"

#include "base/handover.h"
#include "base/lgn.h"
#include "base/text.h"
#include "platform/files.h"
#include "simulation/simcontrol/netc.h"
#include "simulation/simcontrol/scdefaults.h"
#include "simulation/simcontrol/simctl.h"
#include "simulation/simcontrol/sysparams.h"

namespace {

constexpr const char* kBatch = "NXTPRG2.BAT";

std::string backslashes(std::string s) {
    for (char& c : s)
        if (c == '/') c = '\\';
    return s;
}

}  // namespace

ScDeleteResult sc_delete_old_file(const std::string& file_name) {
    if (!plat_exists(file_name.c_str())) return SC_NO_FILE;
    // A write-protected file is one the user keeps.
    if (!plat_is_read_only(file_name.c_str()) && plat_remove(file_name.c_str()) == 0) return SC_DELETED;
    simctl_report(text_format("\nTVK220 The old file %s could not be deleted!\n", file_name.c_str()));
    return SC_NOT_DELETED;
}

std::string sc_batch_text(const std::string& simulator, const std::string& design, const char* result_form,
                          const std::string& cad) {
    return "ECHO OFF\r\n" + backslashes(simulator) + " " + design + " " + result_form + "\r\nECHO OFF\r\n" +
           backslashes(cad) + "\r\n";
}

ScRunResult sc_run_simulator(ScRunMode /*mode*/) {
    SimControlState& s = simctl_state();
    s.error = 0;
    simctl_begin();
    if (s.design.empty() || s.design == SC_UNSPEC) {
        simctl_fatal("Design name is unspecified.\n");
        return SC_RUN_STOPPED;
    }
    if (s.sim_time_text.empty()) {
        simctl_fatal("Simulation time is unspecified.\n");
        return SC_RUN_STOPPED;
    }
    // The batch file would start whatever stands first on its line.
    if (s.simulator.empty()) {
        simctl_report("\nCan't find entry for the simulator (key B).\n");
        s.error = 1;
        return SC_RUN_STOPPED;
    }
    std::string sys = s.design + ".sys";
    netc_write_network_file();
    if (s.error) {
        // A fault the compile went on after has been reported on its own; the run ends here.
        const std::string& why = netc_state().refusal;
        if (!why.empty()) simctl_fatal(text_format("\nSimulation not started: %s.\n", why.c_str()));
        return SC_RUN_STOPPED;
    }
    sc_write_system_parameters(sys);
    if (s.error) return SC_RUN_STOPPED;

    text_lower(s.design.data());
    // A stale ".que" would be taken by the result analysis when no ".sir" exists.
    for (const char* ext : {".mes", ".sta", ".log", ".sir", ".que"}) {
        if (sc_delete_old_file(s.design + ext) == SC_NOT_DELETED) {
            s.error = 1;
            return SC_RUN_STOPPED;
        }
    }
    sc_delete_old_file(s.design + ".rpt");
    const char* result_form = s.compressed ? "NO" : "YES";

    // The run does not need these two files: one that cannot be written is told and the
    // run goes on (the old file stays as it was).
    if (!sc_load_save_defaults(0)) simctl_report(text_format("\nTVK215 Can't write: %s.ex\n", s.design.c_str()));
    if (!s.handover_file.empty() && !ho_write_design(s.design.c_str(), s.handover_file.c_str()))
        simctl_report(text_format("\nTVK215 Can't write: %s\n", s.handover_file.c_str()));

    char cad[256];
    lgn_resolve(cad, sizeof cad, "CAD", 0);
    std::string text = sc_batch_text(s.simulator, s.design, result_form, cad);
    if (plat_replace_file(kBatch, text.data(), text.size()) != 0) {
        simctl_report("\nTVK215 Can't write: NXTPRG2.BAT\n");
        s.error = 1;
        return SC_RUN_STOPPED;
    }
    s.error = 0;
    return SC_RUN_STARTED;
}
