// The loaded stimuli program: its declarations, scopes, statements and procedure blocks,
// and the loader of the stimuli program file (.sif) with its streamed part.
//
// Loading reads the file twice. The first pass reads every byte and checks it (the
// container, every name against the scopes it is looked up in, the texts each statement
// needs, the syntax of its expressions, value texts, procedure names); a fault refuses the
// file before the run. The second pass builds the program. The body of a procedure whose
// line number is 0 (as the stimuli editor writes STIMULI) is streamed: only the statements
// up to its first WAIT are read at load, each completed WAIT of that body reads on up to
// and including the next one, and the file stays open until the body has been read. Loading
// ends with such a procedure.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/ring.h"
#include "simulation/common/sif_codec.h"
#include "simulation/simulator/stim_decl.h"

struct StimStatement : RingNode {
    uint8_t release = 0;          // 1: removed and freed after it has run
    uint8_t streamed = 0;         // 1: read from the streamed body
    int16_t line = 0;
    int16_t code = 0;
    int16_t kind = 0;             // SifNode
    uint8_t option = 0;           // delay mode (2, 9), wait for a time (15), call form (8)
    std::vector<SifText> texts;   // the 'S', 'N' and 'P' parts in file order
    StimDecl* items[2] = {};      // the 'N' parts, looked up at load
    StimScope* scope = nullptr;   // the 'D' part (null when it declares nothing)
    StimScope* enclosing = nullptr;   // the scope its names are looked up in
    RingNode* lists[2] = {};      // the 'L' parts
    std::vector<std::string> values;   // the 'V' part
};

struct StimBlock {
    std::string name;
    StimScope* scope = nullptr;
    RingNode* statements = nullptr;
};

// Reads the program file. On success 1; otherwise writes "\nCan't open/read from file: ",
// the name and "\n" to the console (with the fault found and its byte offset on a further
// line when the file opened), sets the stimuli error flag and returns 0; nothing of the file
// is kept then. A program loaded earlier is freed first.
int stim_load_program(const char* name);
// True after a load or a streamed read failed.
bool stim_program_error();

// The procedure blocks in load order.
const std::vector<StimBlock*>& stim_blocks();
// The procedure statement of that name: the first found in the blocks' statement lists
// in load order, then among the procedures nested in other statements; null when none.
StimStatement* stim_find_procedure(const std::string& name);

// True when the statement belongs to the streamed body and more of it is to be read.
bool stim_stream_pending(const StimStatement* s);
// Reads the streamed body on, up to and including its next WAIT, appending to the body.
// False after a read fault (then written to the console like a load fault).
bool stim_stream_next();

// True for a procedure statement and for a statement that holds one in its lists: such a
// statement is never released after it has run, so that the procedure stays callable.
bool stim_holds_procedure(const StimStatement* s);
// Frees a statement with its nested parts.
void stim_free_statement(StimStatement* s);
// Frees the program and closes the streamed file (used by the reset and by a new load).
void stim_program_reset();
