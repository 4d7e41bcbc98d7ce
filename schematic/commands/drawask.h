// Questions and digitising shared by the TEXT & LINES commands of the page and of the symbol.
#pragma once

#include "schematic/commands/cmdloop.h"

struct Text;

namespace scmd {

// Rotate-n's increment: asked again until it lies within -359..359; false for an empty answer.
bool ask_rotation_increment(int orientation, int* n);

// TEXT-size and -space: reads "Height Width Spacing" in mm; the refusal's message is shown and
// false returned for an answer that gives no size, else the values become the current text
// attributes and are returned in `mm`.
bool ask_text_size(double mm[3]);

// The current text's height, width and spacing in mm, shown on the prompt line.
void show_text_attributes(const Text* t);

// One digitised point of a drawing (page row and column, or symbol x and y).
using PointReader = Input (*)(const char* prompt, double* x, double* y);

// The three points of an arc through `read`, each at least a little apart from the one before
// ("\nPoints too close." otherwise); false when the command ended.
bool arc_points(PointReader read, double p[6]);

}  // namespace scmd
