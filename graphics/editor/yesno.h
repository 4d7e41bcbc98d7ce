// The yes/no question box shared by every graphic program.
//
// The box is drawn at a point of a view in the caller's text size and colours, in a segment
// of its own over everything else (not clipped to the view), and taken away afterwards with
// the picture under it restored. Layout in character cells of the caller's text, cw =
// height x 0.5454545 x expansion + spacing and h = height (world units of the view), for a
// question of n characters asked at (x, y):
//   question text at (x, y);
//   YES button: x + (n + 2) cw  to  x + (n + 7) cw,  y - h/2  to  y + 3h/2;
//   NO button:  x + (n + 9) cw  to  x + (n + 14) cw, the same rows;
//   the box behind them: x - cw to x + (n + 15) cw, y - h to y + 2h.
#pragma once

#include <cstdint>

#include "graphics/editor/event.h"

struct YesNoStyle {
    double text_height = 35.0;      // world units of the view asked in
    double text_expansion = 0.9;
    double text_spacing = 8.0;
    int16_t question_colour = 1;    // the question and the box's frame
    int16_t background_colour = 0;
    int16_t yes_colour = 3;         // the YES button (its label in the background colour)
    int16_t no_colour = 2;
    int segment = 210;              // the box's own segment
    EditorReadEvent read_event = nullptr;   // the caller's event reader (null: the locator)
};

// The button areas of a question, in world units of the view (x1, y1, x2, y2).
struct YesNoLayout {
    double cell;        // cw
    double yes[4];
    double no[4];
    double box[4];
};

enum : int { YN_NO = 0, YN_YES = 1 };

// Computes where the box of a question asked at (x, y) lies (leading line feeds of the
// question take no room).
void yn_layout(const YesNoStyle& style, const char* question, double x, double y, YesNoLayout* out);

// Asks a question in a box at (x, y) of a view: buttons 0 draws both YES and NO, above 0 only
// YES, below 0 only NO (both areas answer whether drawn or not). Reads events until the key Y
// or N (either case) or a pick inside a button area; every other input rings the bell and is
// ignored. A cancelled input (closed display) answers no. The box is hidden afterwards and
// the caller's view, clipping, colours and text size are as before. YN_YES or YN_NO.
int yn_ask(const YesNoStyle& style, int view, const char* question, double x, double y, int buttons);
