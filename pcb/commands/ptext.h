// The text box of silk-screen and copper texts, shared by TEXT-new, Auto label and the silk
// Move and Swap: a text of n characters in text size h is (n - 0.333) x h long and h high.
#pragma once

#include <cstdint>

// The length of a text box: (characters - 0.333) x size, to the nearest whole mil.
int32_t pcmd_text_length(int32_t characters, int32_t size);
// Half that length for a text placed about its centre (Auto label): (characters - 0.333) x
// size x 0.5, rounded on its own, so the centred box is twice it long.
int32_t pcmd_text_half_length(int32_t characters, int32_t size);
// The box (x1, y1, x2, y2, ordered) of a text whose start point is (x, y), turned by quadrant
// quarter turns anticlockwise about it and, with mirror -1 (the non-component side), mirrored in
// x about it: unturned the box runs from the start point right by the length and up by the size;
// a quarter turn puts the start point at the box's lower right.
void pcmd_text_box(int32_t characters, int32_t size, int32_t x, int32_t y, int quadrant, int mirror, int32_t box[4]);

// The working layer of the silk screen commands: a layer that is not a silk layer becomes 8
// (the component side's silk screen) with "Note! Working layer set to Silk screen, Component
// side"; a hidden one is noted ("Note! Working layer not visible").
void pcmd_use_silk_layer();

// SILK SCREEN "TEXT-new" (901): a pick on a component, edge connector, flat pack or pad group
// attaches its label as a text; an input in the message strip (view 3, "THIS AREA") asks for a
// free text. The text goes to the silk layer of the working side (the component side's when the
// working layer is not a silk layer), is positioned without snapping, clearance-tested and
// stored; a menu pick or an empty text ends the command.
void pcmd_text_new();
