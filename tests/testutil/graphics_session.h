// A graphics session as a graphic program starts it, for tests and fuzz harnesses that need
// the kernel and the display: every graphics module reset, the dialogue hooks installed,
// the kernel and the "FLASH" workstation open on the headless display.
#pragma once

namespace testutil {

// Resets the kernel and every dialogue module (closing the display and forgetting the
// logical names read), then installs the dialogue hooks, as a fresh program finds them.
void reset_graphics();

// Opens the kernel and the "FLASH" workstation for the program (its palette section),
// activates it and shapes the dialogue window as a program's start-up leaves it. The caller
// sets FG_DISPLAY=headless and CAE_INPUT (the input script) first and calls reset_graphics.
// False when the kernel or the workstation did not open.
bool open_headless_display(const char* program);

}  // namespace testutil
