// The simulator program: banner, design name, result form, network, output files, build,
// and the scheduler loop.
#include "simulation/simulator/sim_main.h"

#include <cstring>
#include <string>

#include "base/lgn.h"
#include "base/text.h"
#include "simulation/common/result_codec.h"
#include "simulation/common/xr_codec.h"
#include "simulation/simulator/nbld.h"
#include "simulation/simulator/sim_control.h"
#include "simulation/simulator/sim_run.h"
#include "simulation/simulator/sqs.h"
#include "utilities/console/text_dialogue.h"

namespace {

// Joined with the program name to form the banner, such as "TALVEK 2.0".
constexpr const char* kVersion = "2.0";

// The answer to a prompt of the console (empty at the end of the input).
std::string ask(const char* prompt, BufferedFile* in, BufferedFile* out) {
    // The buffer starts empty, so the end of the input gives "". Answers are trimmed at both ends.
    char line[TXD_LINE_BUFFER] = "";
    txd_read_line(line, sizeof line, prompt, TEXT_TRIM_BOTH, in, out);
    return line;
}

}  // namespace

// Example: "No" or "n" gives binary. "", "yes" and a null pointer give text.
bool sim_text_form_answer(const char* answer) { return !(answer && (answer[0] == 'n' || answer[0] == 'N')); }

void sim_main(int argc, char** argv) {
    SimRun& run = sim_run();
    char key[8] = "B";
    char name[128] = "";
    lgn_find_program(name, sizeof name, key, 1);
    // A lookup that leaves the name empty, or returns the key "B" itself, falls back to "TALVEK".
    if (name[0] == '\0' || std::strcmp(name, key) == 0) text_copy(name, sizeof name, "TALVEK");
    text_copy(run.banner, sizeof run.banner, text_format("%s %s", name, kVersion).c_str());
    BufferedFile* in = nullptr;
    BufferedFile* out = nullptr;
    txt_open_console(&in, &out);
    sim_console("\n%s\n", run.banner);

    // Argument 1 can be given without argument 2; the result form is then asked for.
    std::string design = argc > 1 ? argv[1] : ask("Design name: ", in, out);
    std::string form = argc > 2 ? argv[2] : ask("ASCII queue file (y): ", in, out);
    sim_set_design(design.c_str());

    XrParsed xr;
    nbld_open_network(&xr);
    sim_console("Initializing");
    // Output files are prepared after the network file is opened and before the network is built.
    sim_open_output_files(sim_text_form_answer(form.c_str()) ? RES_FORM_TEXT : RES_FORM_BINARY);
    sim_console(" (OK)\n");
    // sim_control_actions becomes the actions procedure of the control process.
    nbld_build_network(&xr, sim_control_actions);
    sim_console("Simulating\n.\n");
    sqs_run();
}
