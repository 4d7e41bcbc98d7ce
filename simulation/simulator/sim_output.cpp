// The statistics and message files of a run and the end of its output.
#include "simulation/simulator/sim_output.h"

#include <cstring>

#include "base/bfile.h"
#include "base/datetime.h"
#include "base/text.h"
#include "platform/process.h"
#include "simulation/simulator/element.h"
#include "simulation/simulator/sim_error.h"
#include "simulation/simulator/sim_library.h"
#include "simulation/simulator/sim_result.h"
#include "simulation/simulator/sim_run.h"

namespace {

// Buffer size for both the message file and the statistics file.
constexpr uint16_t kBuffer = 4096;

struct OutputState {
    std::string message_name;
    BufferedFile* messages = nullptr;
    bool messages_created = false;     // later opens append
    bool messages_failed = false;      // a write of the message file failed
    BufferedFile* statistics = nullptr;
    // Set once the at-exit flush is registered, so it is registered only once per program.
    bool exit_flush = false;
};

OutputState g_out;

// False when the text could not be written whole.
bool write_text(BufferedFile* f, const std::string& text) { return !f || bf_write_text(f, text.c_str()); }

// Closes the file; false when its last write or its close failed.
bool close_file(BufferedFile* f) { return !f || bf_close(f); }

// A stamped network names the run's banner. An unstamped one gets the fixed old banner line. The
// date and the network and stimuli stamps follow.
std::string message_header() {
    SimRun& run = sim_run();
    std::string text = run.network_stamped ? text_format("File created by %s\n\n", sim_banner())
                                           : std::string("File created by TALVEK vers II.4.0 1986-08-18\n\n");
    char stamp[DATE_TIME_TEXT];
    text += text_format("Simulation done: %s\nBased on: %s.xr %s\n          %s.sti %s\n\n", date_time_text(stamp),
                        run.design, run.network_stamp, run.design, run.stimuli_stamp);
    return text;
}

// A run that ends through the error procedure keeps the messages written so far.
void flush_at_exit() {
    if (g_out.messages) bf_flush(g_out.messages, BF_FLUSH_ALL);
}

void message(void*, const char* text) {
    // The file is opened lazily. The first open truncates; an open after sim_message_file_close
    // appends, because messages_created stays set.
    if (!g_out.messages) {
        const std::string& name = g_out.message_name;
        uint16_t mode = g_out.messages_created ? (BF_WRITE | BF_APPEND) : BF_WRITE;
        g_out.messages = bf_open(name.c_str(), mode, kBuffer);
        if (!g_out.messages) {
            std::string fatal = text_format("TVK612  Unable to open output file: %s", name.c_str());
            sim_error_procedure(fatal.c_str());
        }
        // The header goes only into a newly created file whose name ends in "mes", such as
        // "chip.mes".
        bool header = !g_out.messages_created && name.size() >= 3 && name.compare(name.size() - 3, 3, "mes") == 0;
        g_out.messages_created = true;
        if (!g_out.exit_flush) {
            plat_at_exit(flush_at_exit);
            g_out.exit_flush = true;
        }
        // A write failure is recorded, not fatal. elem_write_statistics reports it after the files
        // are closed.
        if (header && !write_text(g_out.messages, message_header())) g_out.messages_failed = true;
    }
    if (!write_text(g_out.messages, text)) g_out.messages_failed = true;
}

}  // namespace

void sim_message_file_open() {
    sim_message_file_close();
    g_out.message_name = std::string(sim_run().design) + ".mes";
    // Reset so that a newly named file is created fresh, not appended to.
    g_out.messages_created = false;
    g_out.messages_failed = false;
    sim_run().hooks.message = message;
    sim_run().hooks.message_context = nullptr;
}

void sim_message_file_close() {
    // The result of the close is not checked here; only elem_write_statistics reports a failed
    // close.
    if (g_out.messages) bf_close(g_out.messages);
    g_out.messages = nullptr;
}

void sim_statistics_create() {
    sim_statistics_close();
    std::string name = std::string(sim_run().design) + ".sta";
    // BF_WRITE without append empties any earlier statistics file.
    g_out.statistics = bf_open(name.c_str(), BF_WRITE, kBuffer);
    if (!g_out.statistics) {
        std::string fatal = text_format("TVK613  Can not create %s", name.c_str());
        sim_error_procedure(fatal.c_str());
    }
}

void sim_statistics_close() {
    if (g_out.statistics) bf_close(g_out.statistics);
    g_out.statistics = nullptr;
}

int32_t sim_connections_not_initiated(std::vector<std::string>* names) {
    SimRun& run = sim_run();
    int32_t count = 0;
    // Connections follow the ICs in the element table. Only elements with at least one output are
    // counted, and names may be null to count only.
    for (int32_t i = run.ic_count + 1; i <= run.element_count; ++i) {
        Element* c = sim_element(i);
        if (!c || c->outputs < 1 || c->initiated) continue;
        count += 1;
        if (names) names->push_back(c->instance_name ? c->instance_name : "");
    }
    return count;
}

void elem_write_statistics() {
    SimRun& run = sim_run();
    for (int32_t i = 1; i <= run.ic_count; ++i) {
        Element* e = sim_element(i);
        // The final reports run first, so what they count reaches both the result header and the
        // statistics.
        if (e && e->cls && e->cls->final_report) e->cls->final_report(e);
    }
    elem_write_result_header(RES_STATUS_COMPLETE);

    std::vector<std::string> never;
    // Recounted at the end and stored, so the stored count matches the names listed below.
    run.counters.not_initialised = sim_connections_not_initiated(&never);
    const SimCounters& n = run.counters;
    BufferedFile* f = g_out.statistics;
    char stamp[DATE_TIME_TEXT];
    std::string text = text_format("LAST ACCESS: %s %s\n", date_time_text(stamp), sim_banner());
    text += text_format("Statistics about this simulation run\nNumber of IC = %ld\n", static_cast<long>(run.ic_count));
    text += text_format("Number of connections = %ld\n", static_cast<long>(run.connection_count));
    if (never.empty()) {
        text += "All connections initiated.";
    } else {
        text += text_format("Total of %ld were never initiated: ", static_cast<long>(never.size()));
        // Names are separated by two spaces, with two spaces after the last.
        for (const std::string& name : never) text += name + "  ";
    }
    text += text_format("\nNumber of transitions = %ld\n", static_cast<long>(n.transitions));
    // Example: to_x 3 gives "and of these 3 went to an undefined X-state."
    text += n.to_x > 0 ? text_format("and of these %ld", static_cast<long>(n.to_x)) : std::string("None of these ");
    text += " went to an undefined X-state.\n";
    text += n.errors > 0 ? text_format("Number of error messages = %ld\n", static_cast<long>(n.errors))
                         : std::string("No error messages.\n");
    text += n.warnings > 0 ? text_format("Number of warnings = %ld\n", static_cast<long>(n.warnings))
                           : std::string("No warnings.\n");
    text += n.corrections > 0 ? text_format("Number of corrections = %ld\n", static_cast<long>(n.corrections))
                              : std::string("No corrections.\n");
    text += n.notes > 0 ? text_format("Number of notes given = %ld\n", static_cast<long>(n.notes))
                        : std::string("No notes.\n");
    text += sim_stimuli_note();
    bool statistics_whole = write_text(f, text);
    if (!close_file(f)) statistics_whole = false;
    // Nulled so that a later sim_statistics_close does not close the file again.
    g_out.statistics = nullptr;

    bool messages_whole = !g_out.messages_failed;
    if (!close_file(g_out.messages)) messages_whole = false;
    g_out.messages = nullptr;
    simlib_close();
    // A statistics or message file cut short is not left as if whole.
    if (!statistics_whole) sim_write_failure((std::string(run.design) + ".sta").c_str());
    if (!messages_whole) sim_write_failure(g_out.message_name.c_str());
}
