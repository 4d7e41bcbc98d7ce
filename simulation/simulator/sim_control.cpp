// Run control: the parameter block, the output files, the control process and the end of a
// run with its halt, checkpoint and restart handling.
#include "simulation/simulator/sim_control.h"

#include <string>

#include "base/bfile.h"
#include "base/text.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/process.h"
#include "simulation/common/sysblock.h"
#include "simulation/simulator/element.h"
#include "simulation/simulator/sim_error.h"
#include "simulation/simulator/sim_library.h"
#include "simulation/simulator/sim_output.h"
#include "simulation/simulator/sim_result.h"
#include "simulation/simulator/sim_run.h"
#include "simulation/simulator/sqs.h"
#include "simulation/simulator/stimgen.h"
#include "simulation/simulator/transition.h"
#include "utilities/console/text_dialogue.h"

namespace {

// Where the control process goes on.
enum ControlState : uint8_t {
    CONTROL_INITIAL = 0,
    CONTROL_SETTLING = 1,
    CONTROL_RUN = 2,
    CONTROL_STOP_TIME = 3,
    CONTROL_END = 4,
    CONTROL_RESUMED = 5,      // a restart: the console header, then on to the stop time
};

// How long a paused run rests before it looks at the halt file again.
constexpr int64_t kPauseMs = 600 * 1000;

struct ControlStateData {
    SimHalt halt = SIM_HALT_NONE;
    std::string checkpoint;
    int dump_result = 0;
    bool resumed = false;        // the parameter block is named on the console from now on
};

ControlStateData g_control;

[[noreturn]] void fatal(const std::string& message) { sim_error_procedure(message.c_str()); }

std::string design_file(const char* extension) { return std::string(sim_run().design) + extension; }

// True while a signal transition waits in the scheduler at or after the current process.
bool signal_pending() {
    for (Process* q = sqs_current(); q; q = sqs_next_process(q)) {
        if (q->kind == PROCESS_SIGNAL) return true;
    }
    return false;
}

void show_run_header() {
    sim_console("\nCurrent time                        Total time\n");
    sim_console("============                        ==========\n\n");
    sim_console("0.0                                 %lf", sim_run().params.total_time);
}

void show_progress() { sim_console("\r%lf\n", sqs_now() - sim_run().start_time); }

// Appends one line to the statistics file, which the end of the run has closed.
void append_statistics(const std::string& text) {
    std::string name = design_file(".sta");
    BufferedFile* f = bf_open(name.c_str(), BF_WRITE | BF_APPEND, 512);
    if (!f) return;
    // The closing line cut short is not left as if the statistics were whole.
    bool whole = bf_write_text(f, text.c_str()) != 0;
    if (!bf_close(f)) whole = false;
    if (!whole) sim_write_failure(name.c_str());
}

void end_program() {
    sim_result_close();
    plat_exit(sim_end_exit_code());
}

// The first word of the halt file: "STOP" ends the paused run.
bool halt_file_says_stop(const std::string& name) {
    std::string bytes;
    if (plat_read_file(name.c_str(), bytes) != 0) return false;
    size_t from = bytes.find_first_not_of(" \t\r\n");
    if (from == std::string::npos) return false;
    size_t to = bytes.find_first_of(" \t\r\n", from);
    return bytes.compare(from, to == std::string::npos ? std::string::npos : to - from, "STOP") == 0;
}

// Puts the run back on its feet after a pause or a checkpoint.
void resume_run() {
    SimRun& run = sim_run();
    g_control.checkpoint.clear();
    // The message file appends from now on; the result file was left open at its last
    // record, whose trailer the next transition overwrites.
    simlib_open(run.design);
    simlib_close_pins();
    sim_statistics_create();
    for (int32_t i = run.ic_count; i >= 1; --i) {
        Element* e = sim_element(i);
        if (e && e->cls && e->cls->resume) e->cls->resume(e);
    }
    if (g_control.halt == SIM_HALT_RESUMING) {
        run.params.total_time -= sqs_now() - run.start_time;
    } else {
        g_control.resumed = true;
        sim_read_system_parameters();
    }
    g_control.halt = SIM_HALT_NONE;
    // A description played back must be the one the run started with.
    const std::string& stamp = stimgen_stamp();
    if (!stamp.empty()) {
        PlatStream* s = plat_stream_open(design_file(".ed").c_str(), PLAT_STREAM_READ);
        std::string first;
        if (s) {
            plat_stream_getline(s, first);
            plat_stream_close(s);
        }
        while (!first.empty() && (first.back() == ' ' || first.back() == '\r' || first.back() == '\n')) first.pop_back();
        if (first != stamp) fatal("Stimuli modified since checkpoint, can't handle yet");
    }
}

// The end of a run (state 4): the statistics, then what the checkpoint and the halt code
// ask for. Returns when the run is to go on.
void end_of_run() {
    elem_write_statistics();
    SimHalt halt = g_control.halt;
    if (g_control.checkpoint.empty() && halt != SIM_HALT_PAUSE && halt != SIM_HALT_STOP) end_program();
    if (!g_control.checkpoint.empty()) g_control.dump_result = sim_dump(g_control.checkpoint.c_str(), 0);
    if (halt == SIM_HALT_PAUSE) {
        append_statistics("Simulator halted on user request ----- resting in batch queue\n");
    } else if (halt == SIM_HALT_STOP) {
        append_statistics("Simulator stopped on user request\n");
    } else if (g_control.dump_result == 0) {
        append_statistics(text_format("RESTART possible from checkpoint file: %s\n", g_control.checkpoint.c_str()));
    } else if (g_control.dump_result < 0) {
        append_statistics("Dump failure, RESTART not possible.\n");
    }
    std::string halt_file = design_file(".hlt");
    if (halt == SIM_HALT_PAUSE) {
        g_control.halt = SIM_HALT_RESUMING;
        for (;;) {
            plat_sleep_ms(kPauseMs);
            if (!plat_exists(halt_file.c_str())) break;
            if (halt_file_says_stop(halt_file)) {
                plat_remove(halt_file.c_str());
                end_program();
            }
        }
    } else if (halt == SIM_HALT_STOP) {
        plat_remove(halt_file.c_str());
        end_program();
    }
    if (g_control.dump_result <= 0 && g_control.halt != SIM_HALT_RESUMING) end_program();
    resume_run();
}

}  // namespace

void sim_read_system_parameters() {
    std::string name = design_file(".sys");
    if (g_control.resumed) {
        BufferedFile* in = nullptr;
        BufferedFile* out = nullptr;
        txt_open_console(&in, &out);
        char line[TXD_LINE_BUFFER] = "";
        txd_read_line(line, sizeof line, "", TEXT_TRIM_BOTH, in, out);
        name = line;
    }
    std::string bytes;
    if (plat_read_file(name.c_str(), bytes) != 0) fatal(text_format("TVK602  %s could not be found", name.c_str()));
    SystemParameters block;
    std::string why;
    if (!sys_block_decode(bytes, &block, &why)) fatal(text_format("TVK630  Bad parameter block %s: %s", name.c_str(), why.c_str()));
    SimParameters& p = sim_run().params;
    p.total_time = block.sim_time;
    p.confidence = block.quality;
    p.connection_delay = block.wire_delay;
    p.temperature = block.temperature;
    p.voltage = block.supply;
    p.queue_length = block.queue_length;
    p.x_limit = block.x_limit;
    p.chip_design = block.chip;
    p.race_off = block.race;
    p.correlation_off = block.correlation;
    p.corrections = block.corrections;
    p.warnings = block.warnings;
    p.notes = block.notes;
    p.checkpointed = block.checkpoint.empty() ? 0 : 1;
    sim_derive_parameters(p);
    g_control.checkpoint = block.checkpoint;
    plat_remove(name.c_str());
}

void sim_open_output_files(ResForm form) {
    sim_message_file_open();
    sim_read_system_parameters();
    tim_init();
    sim_statistics_create();
    sim_result_create(form);
    sim_run().hooks.end_run = sim_end_run;
}

void sim_control_actions(Process* p) {
    SimRun& run = sim_run();
    for (;;) {
        switch (p->state) {
        case CONTROL_INITIAL:
            for (int32_t i = run.ic_count; i >= 1; --i) {
                Element* e = sim_element(i);
                run.current_pin = 0;
                if (e && e->cls->initial_evaluation) e->cls->initial_evaluation(e);
            }
            elem_write_result_header(RES_STATUS_INITIAL);
            p->state = CONTROL_SETTLING;
            break;
        case CONTROL_SETTLING: {
            double bound = 0.05 * run.params.total_time + 10000.0;
            if (signal_pending() && sqs_now() < bound) {
                if (sqs_hold(50.0) == SQS_SWITCHED) return;
                break;
            }
            if (sqs_now() >= bound) {
                sim_message("** WARNING **  Simulation started from an unstable state,\n");
                sim_message("               possibly due to open inputs.\n");
            }
            p->state = CONTROL_RUN;
            if (sqs_hold(500.0) == SQS_SWITCHED) return;
            break;
        }
        case CONTROL_RUN:
            run.start_time = sqs_now();
            elem_write_result_header(RES_STATUS_SETTLED);
            run.current_pin = 0;
            elem_evaluate(sim_element(run.element_count + 1));
            show_run_header();
            p->state = CONTROL_STOP_TIME;
            if (sqs_hold(run.params.total_time) == SQS_SWITCHED) return;
            break;
        case CONTROL_STOP_TIME:
            show_progress();
            p->state = CONTROL_END;
            if (sqs_hold(0.0) == SQS_SWITCHED) return;
            break;
        case CONTROL_END:
            end_of_run();
            p->state = CONTROL_RESUMED;
            break;
        case CONTROL_RESUMED:
        default:
            show_run_header();
            p->state = CONTROL_STOP_TIME;
            if (sqs_hold(run.params.total_time) == SQS_SWITCHED) return;
            break;
        }
    }
}

void sim_end_run() {
    show_progress();
    end_of_run();
    // A restart: the control process takes the run on from its console header.
    Process* control = sqs_control();
    control->state = CONTROL_RESUMED;
    sqs_activate(SQS_REACTIVATE, control, SQS_AT, sqs_now(), nullptr);
}

int sim_dump(const char*, int) { return -1; }

SimHalt sim_halt_code() { return g_control.halt; }
void sim_set_halt_code(SimHalt code) { g_control.halt = code; }
const char* sim_checkpoint_name() { return g_control.checkpoint.c_str(); }

void sim_control_reset_for_tests() { g_control = ControlStateData{}; }
