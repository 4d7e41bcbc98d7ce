// Netlist import: "Read netlist" (1105 of the INPUT / OUTPUT menu) builds or extends the design
// from a TNL file (schematic/library/tnl.h) through the component, connection, page and macro
// operations, as if the user had made everything with the editing commands. The decisions
// where the file format leaves things open are in docs/design-library.md, "Netlist import".
#pragma once

#include <string>

#include "schematic/kernel/sdb.h"

// How an import ended.
enum NetImportResult : int {
    NET_IMPORT_DONE = 0,         // "%&", or the end of the file inside a section
    NET_IMPORT_ERROR = 1,        // an error ended it (reported); what came before stays
    NET_IMPORT_CANT_OPEN = 2,    // "\nCan't open %s" (nothing imported)
    NET_IMPORT_CANT_READ = 3,    // "\nCan't read %s": no first record, or the file ended right
                                 // after the header or a section record
    NET_IMPORT_NOT_TNL = 4,      // "\n%s is not a TNL file" (nothing imported)
};

// The handler of "Read netlist": asks "\nNetlist file = " (the answer lower-cased) until a file
// is imported or the answer is empty; a file that cannot be opened or read, or is no TNL file,
// is named on the dialogue line and the name asked again.
void net_read_tnl();

// Imports the TNL file of that name into the current level and page (the placement cursor and
// the handler selections start afresh). The messages are shown as net_read_tnl shows them.
NetImportResult net_import_tnl(const std::string& file_name);

// Makes a new external pin of a macro on its own placement (the level's placement of its func
// part) on the side given (-1 inputs, +1 outputs): the first row at least two rows clear of the
// side's pins, looked for downward from the start row (truncated) and upward, the nearer one
// taken, downward only when it stays at row 1 or above. The pin is numbered one beyond the
// side's extreme pin number, named by the first number "%d" no pin of the type has, its other
// ten texts "#"; its line lies half a row below the chosen row, from 0.5 to -6.0 (inputs) or
// from the symbol's width + 0.5 to width + 7.0 (outputs). The func part's symbol (made when it
// has none) grows to the row. Every placement of the part gets the pin (scmd_add_pin_definition).
// *created tells whether a pin was made (not for a placement that is no macro's own, nor when
// the number would leave the 16-bit range or memory runs out), *def gets it; returns the row.
int sch_make_macro_pin(double start, int side, Placement* placement, bool* created, PinDef** def);

// Resets the import's state (the placement cursor and its name tables), as a new import does.
void net_import_reset();
