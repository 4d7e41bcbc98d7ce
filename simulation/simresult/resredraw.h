// Drawing the result analysis's screen again, and the diagram's update after a change.
#pragma once

// Clears the screen and draws it again: the command strip with "COMMAND:", the timing
// diagram of the loaded result, the menu with its open list and highlighted item, and the
// dialogue window.
void res_redraw();
// The diagram update (after every change, and when a command ends): the shown and the time
// window are made at least 1 ns wide inside 0 .. span, the time window is widened to the
// shown one when that passes it, and the transitions are loaded again when the time window
// no longer lies inside the range loaded last or the testpoints changed. With draw the
// screen is drawn again; without, what is on it (marks, curves) stays.
void res_update(bool draw);
