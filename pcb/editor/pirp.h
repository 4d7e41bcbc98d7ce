// The back-annotation file "<design>.irp": the component renames and the pin and gate swaps
// made on the board, for the schematic to follow (docs/backannotation.md gives the lines and
// how names are written).
//
// The records of a run are held in memory as one block: a header at the first record, the
// records as the commands make them. EXIT appends the block with its ".END" line to the file
// only once the board is saved, so that the schematic never follows changes that were not
// kept; a run that ends otherwise leaves the file as it was.
#pragma once

#include <string>
#include <utility>
#include <vector>

// A name as the block writes it: every byte that the schematic's reader would take apart or
// that would break the line (a control character, blank or DEL, '%', '"') and a leading '.'
// as "%dddd", the byte's value in four decimal digits; other names are written as they are.
std::string pui_irp_name(const std::string& name);

// Opens the block when no block is open and a netlist is loaded (FETCH DESIGN read the design
// library): its header gets the date-time, the board's title and the program's name. 1 when
// the block is open (now or before), else 0; a command writes its record only after a 1.
int pui_open_backannotation();

// The records; each opens the block first and returns 0 (writing nothing) when it cannot.
int pui_irp_rename(const std::string& old_label, const std::string& new_label);
int pui_irp_swap_pins(const std::string& part, const std::string& first_pin, const std::string& second_pin);
int pui_irp_swap_gates(const std::string& first_part, const std::string& second_part,
                       const std::vector<std::pair<std::string, std::string>>& pins);

// The block as it stands (empty while none is open), for tests.
const std::string& pui_backannotation_block();

enum PuiIrpResult : int {
    PUI_IRP_NONE = 0,     // no block was open: the file is left alone
    PUI_IRP_WRITTEN = 1,  // the block and ".END" were appended
    PUI_IRP_FAILED = 2,   // the file could not be opened or written (logged and shown)
};
// Appends the block and ".END" to "<design>.irp" and closes the block. A file that cannot be
// opened or written is reported ("\nCan't write %s") and the block is closed all the same;
// a block appended only in part is cut off again, so that the file is as it was.
PuiIrpResult pui_close_backannotation(const char* design);
// Drops the block (the board was not saved).
void pui_discard_backannotation();
