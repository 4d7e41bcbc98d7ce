// The screen commands of the timing diagram: Redraw screen (301), Zoom (302), Pan (303) and
// Diagram bottom (304). Each repeats until another menu item is picked (Redraw runs once).
#pragma once

// The menu handlers.
void res_redraw_screen();
void res_zoom();
void res_pan();
void res_diagram_bottom();

// The typed zoom: asks "Time window (Start time, Stop time) = " until it gets a window
// ("\nIllegal start or stop time\n" for an answer that is not two numbers, "\nNot a zero
// window, please\n" for equal values) and makes it the time and the shown window. False
// after an empty answer ("No action......select new command.\n").
bool res_zoom_typed();
