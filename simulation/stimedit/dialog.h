// The stimuli editor's dialogue: messages and typed lines in the dialogue window, yes/no
// questions in a box.
#pragma once

#include <cstddef>
#include <string>

// Where yes/no questions are asked: at the top left of the drawing area (world units of
// area 20), below the dialogue window, whose frame would take the answering keys for
// scrolling. The text is the menu's size: 35 menu units high are 0.01296 units of area 20.
constexpr double SE_QUESTION_X = 0.02;
constexpr double SE_QUESTION_Y = 0.75;
constexpr double SE_QUESTION_HEIGHT = 0.01296;
constexpr double SE_QUESTION_SPACING = 0.00296;

// Prints a text in the dialogue window, with the bell when asked; a window hidden by
// se_clear_messages comes back with the text.
void se_message(const char* text, bool bell);
// Empties the dialogue window and takes it off the screen until the next message or prompt:
// an empty window would stand there as a frame around nothing.
void se_clear_messages();
// Prints a message formed from a format with one %s and the text.
void se_say(bool bell, const char* format, const std::string& text);
// Reads one line in the dialogue window after the prompt (the window shown), blanks trimmed
// at both ends; "BUSY" is hidden meanwhile. Returns the length (0 for an empty answer or ended input).
int se_read_string(const char* prompt, char* out, size_t cap);
// Asks a yes/no question in a box at the top of the drawing area; true for yes.
bool se_ask_yes_no(const char* question);
// True from a close of the window until the command loop answers it with EXIT. Meanwhile
// every wait of a command ends at once, as the wait that met the close did, so that the
// command ends and EXIT asks its questions without further input.
bool se_closing();

// Asks for a real until the answer lies within min..max (with above_min, also above min):
// "\nIllegal value." with the bell for a text that is no number (or a value not above min
// when above_min is set), "\nSorry, must be between %lf and %lf" with the bell outside the
// bounds. True with the value, false for an empty answer.
bool se_ask_real(const char* prompt, double min, double max, double* value, bool above_min = false);
// Asks for a real that single precision holds until one is given; any other text gets the
// complaint (with the bell when asked) and the question again. True with the value, false
// for an empty answer.
bool se_ask_any_real(const char* prompt, const char* complaint, bool bell, double* value);
// Asks for a whole number (read as "%ld" reads it) until it lies within lo..hi, answering
// "\nIllegal value." with the bell otherwise. True with the value, false for an empty
// answer.
bool se_ask_whole(const char* prompt, long long lo, long long hi, long long* value);
