// The artwork program's pages: four parameter pages and the drill-table pages, shown as forms
// over the whole screen below the dialogue window.
//
// Layout, in device pixels of the 1024 x 768 screen (origin lower left, y up):
//   page frame        x 16..1007, y 16..648
//   row j (0-15)      box x 32..992, y (568 - 32 j)..(598 - 32 j); label at x 44, value at x 780
//   buttons           y 30..66, each 120 wide from x 40 (NEXT), 200 (PREV), 360 (GO), 520 (QUIT),
//                     680 (RESET), 840 (unit: " mm  " or "inch ", the display unit)
// The drill-table pages have NEXT, PREV, GO and RESET at the same places and no QUIT or unit.
// A pick in a row's box edits the row: yes/no rows toggle, other rows ask for a value on the
// dialogue line. Greyed rows do not react.
#pragma once

// Device-pixel centres of the page controls, for scripts and tests.
constexpr int ART_PAGE_ROW_X = 400;
int art_page_row_y(int row_on_page);
enum ArtPageButton : int { ART_BTN_NEXT, ART_BTN_PREV, ART_BTN_GO, ART_BTN_QUIT, ART_BTN_RESET, ART_BTN_UNIT };
int art_page_button_x(int button);
constexpr int ART_PAGE_BUTTON_Y = 48;

// The parameter pages: ART_PAGES_GO when GO wrote the parameter file, ART_PAGES_QUIT after
// QUIT or the end of input.
int art_parameter_screens();
// The drill-table pages; GO appends the drill rows to the parameter file and sets each drill
// row's category.
void art_drill_screen();
