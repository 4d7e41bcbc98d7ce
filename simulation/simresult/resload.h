// The result analysis's loaded result: the design, its open result file, the header values,
// the network, and the loading of a result in its order of steps.
#pragma once

#include <string>

#include "simulation/common/result_file.h"
#include "simulation/simresult/resnet.h"
#include "simulation/simresult/resrun.h"

constexpr const char* RES_UNSPEC = "<unspec>";

struct ResultAnalysis {
    std::string design = RES_UNSPEC;   // lower case once typed
    bool loaded = false;               // a result passed every check
    ResultFile file;                   // open while a result is loaded
    ResultRun run;
    ResultNetwork net;
};

ResultAnalysis& res_analysis();
// Closes the result file and frees the network (nothing is loaded afterwards).
void res_unload();

enum ResLoadResult : int {
    RES_LOADED = 0,
    RES_REFUSED = 1,        // the message was given; the design prompt comes again
    RES_FOREIGN_LIBRARY = 2, // the design library is not one of ours: the program ends
};

// Opens, checks and reads the result of a design (`res_load_result`): the result file and
// its header (resrun_open), the network and stimuli connection files (resnet_load), the
// pin names (respins_attach) and which connections the run initialised. On RES_LOADED the
// design is the loaded one and its result file stays open; otherwise everything opened is
// closed again and nothing is loaded.
ResLoadResult res_load_result(const char* design);

// What an answer to the design prompt asks for.
enum ResDesignAnswer : int {
    RES_ANSWER_LOAD = 0,    // *design holds the name to load
    RES_ANSWER_QUIT = 1,    // "exit" or "quit": *design is "<unspec>"
    RES_ANSWER_ILLEGAL = 2, // "Illegal file name!\n" was shown; *design is unchanged
};
// The prompt for the current design: "Design file (or QUIT to abort) /%s/ = ", or without
// the name while it is "<unspec>".
std::string res_design_prompt(const std::string& design);
// Takes an answer: empty takes the current design; lower-cased; "exit" and "quit" end; cut
// at its first '.'; a name must follow the design-name rule of the simulation programs.
ResDesignAnswer res_design_answer(const std::string& answer, std::string* design);
