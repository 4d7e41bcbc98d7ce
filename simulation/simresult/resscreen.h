// The result analysis's screen: one drawing space of 4095 units across (the same factor
// upwards, so 3071.25 units high), the command strip along its bottom edge (y 0 to 170),
// and the dialogue window above the strip.
#pragma once

constexpr int RES_VIEW = 1;                    // the screen's transformation
constexpr int RES_HELP_VIEW = 2;               // where help pages are drawn
constexpr double RES_SCREEN_WIDTH = 4095.0;
constexpr double RES_SCREEN_HEIGHT = 4095.0 * 0.75;
constexpr double RES_STRIP_TOP = 170.0;
// Character height of the screen's texts at size factor 1 (screen units).
constexpr double RES_CHAR_HEIGHT = 40.0;
// Dialogue lines while a result is loaded and its statistics are shown.
constexpr int RES_DIALOGUE_LOADING = 24;

enum ResColour : int { RES_BACKGROUND = 0, RES_FOREGROUND = 1 };

// Sets up the transformations and the text font of the screen.
void resscreen_open();
// Whether the terminal draws in colour (capability bit 0) and in exclusive-or mode (bit 1).
bool resscreen_colour();
bool resscreen_xor();
// Text of the screen at a size factor of RES_CHAR_HEIGHT, in a colour.
void resscreen_text_style(double factor, int colour);

// The dialogue window for loading and statistics: RES_DIALOGUE_LOADING lines above the
// command strip, shown.
void resscreen_dialogue_loading();
// The dialogue window of the command loop: the display's number of dialogue lines above the
// command strip, shown.
void resscreen_dialogue_normal();
