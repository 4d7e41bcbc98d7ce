// The stimuli editor's screen areas: one normalisation transformation each, their
// viewports (which follow the splitter) and their windows (which follow the current
// stimuli).
//
// The time areas (waveforms, time-window scale, overview axis) take times relative to a
// base, so that a narrow window far from 0 keeps its precision in the kernel's single
// precision windows: world x = time - se_time_base(area). The input routine hands times,
// not world x, back to its callers.
#pragma once

enum SeArea : int {
    SE_AREA_MENU = 1,
    SE_AREA_DIALOGUE = 3,
    SE_AREA_WAVES = 4,
    SE_AREA_OVERVIEW = 8,
    SE_AREA_OVERVIEW_LABELS = 10,
    SE_AREA_SCALE = 11,
    SE_AREA_WINDOW_LABELS = 12,
    SE_AREA_NAME_BOX = 13,
    SE_AREA_NAMES = 14,
    SE_AREA_SCROLL = 15,
    SE_AREA_MARKS = 16,
    SE_AREA_DRAWING = 20,
};

// Fixed parts of the screen (NDC).
constexpr double SE_DRAWING_RIGHT = 0.84375;     // the menu column begins here
constexpr double SE_SIGNALS_BOTTOM = 0.11333;
constexpr double SE_SIGNALS_TOP = 0.68;
constexpr double SE_LABEL_HEIGHT = 0.02267;      // world height of the label lines
// The control panel's form: window and viewport.
constexpr float SE_PANEL_WINDOW[4] = {0, 0, 650, 20};
constexpr float SE_PANEL_VIEWPORT[4] = {0.01f, 0.72465f, 0.83375f, 0.75f};

// Makes every area with its viewport and window, the drawing area lowest in input
// priority.
void se_setup_areas();
// Sets the viewports of the areas that follow the splitter (se_editor().split).
void se_set_viewports();
// Sets the windows that follow the current stimuli: time window, row window, scroll
// range and the widened axes.
void se_set_windows();
// Gives the drawing area the lowest input priority again (the help viewer raises it).
void se_lower_drawing_area();

// The time that world x = 0 stands for in an area (0 outside the time areas).
double se_time_base(int area);
double se_world_x(int area, double time);
double se_time_at(int area, double x);
