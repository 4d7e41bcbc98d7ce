// Pages: showing a page, choosing and selecting one, and placing a text on it.
#pragma once

struct Page;
struct Text;

// Makes the page current and shows it: its format current (read when needed), the view, the
// format scale and the page set up on the whole page, the routing grid map built, the frame,
// texts, parts and connections drawn.
void sch_show_page(Page* page);

// The page chooser of sch_select_page and FETCH DESIGN (see pages.cpp). Returns the page
// chosen, made when new (*made set), or null (also when the window was closed meanwhile).
Page* sch_choose_page(bool* made);
// "\nSelect page!", then the chooser; a page other than the current one becomes current and is
// shown (the old page's segments erased first). *made, when given, tells that the chooser made
// a new page for it (BRAND NEW).
void sch_select_page(bool* made = nullptr);

// Asks "\nText string = " and places the text where the user picks on the sheet (the page's
// limits); a point elsewhere on the page view gives "\nYou must put it somewhere on the sheet."
// and is asked again. 1 when placed (string and position set); 0 for an empty answer or a pick
// in another view (a menu pick is left for the command loop).
int sch_place_text(Text* text);
