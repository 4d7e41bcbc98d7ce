// The layout program's hand-over file and its ending through the main menu program.
#pragma once

#include <string>

// The name of this instance's hand-over file.
std::string pcb_handover_file();

// The ending of the backup form's QUIT, of a missing or bad board-formats file and of EXIT:
// sets the command loop's exit flag, writes the
// hand-over file with the design name, closes the workstation and the graphics kernel (a
// normal end: the backup journal goes) and hands over to the main menu program (key "M"),
// which ends the process.
[[noreturn]] void pcb_hand_over();
