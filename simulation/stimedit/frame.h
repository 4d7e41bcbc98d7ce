// The stimuli editor's own menu items: REDRAW, Redraw and EXIT, and the closing of the
// display.
#pragma once

// REDRAW: the highlight removed, the screen cleared and everything drawn again.
void se_redraw_all();
// Redraw: the waveforms, marks, scroll strip and names drawn again.
void se_redraw_drawing();
// EXIT: asks for each modified stimuli whether to save it, then, when some stay unsaved,
// whether to exit; closes the display and hands back to the main menu program.
void se_exit();
// Closes the workstation and the kernel (deleting the journal).
void se_close_display();
