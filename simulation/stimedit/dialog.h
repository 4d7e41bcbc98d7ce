// The stimuli editor's dialogue: messages and typed lines in the dialogue window, yes/no
// questions in a box.
#pragma once

#include <cstddef>

// Where yes/no questions are asked: at the top left of the drawing area (world units of
// area 20), below the dialogue window, whose frame would take the answering keys for
// scrolling. The text is the menu's size: 35 menu units high are 0.01296 units of area 20.
constexpr double SE_QUESTION_X = 0.02;
constexpr double SE_QUESTION_Y = 0.75;
constexpr double SE_QUESTION_HEIGHT = 0.01296;
constexpr double SE_QUESTION_SPACING = 0.00296;

// Prints a text in the dialogue window, with the bell when asked.
void se_message(const char* text, bool bell);
// Reads one line in the dialogue window after the prompt, blanks trimmed at both ends;
// "BUSY" is hidden meanwhile. Returns the length (0 for an empty answer or ended input).
int se_read_string(const char* prompt, char* out, size_t cap);
// Asks a yes/no question in a box at the top of the drawing area; true for yes.
bool se_ask_yes_no(const char* question);
