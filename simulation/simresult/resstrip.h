// The result analysis's menu in the command strip, drawn and hit on the shared menu framework
// (graphics/editor/menu.h): menu 1 is a row of titles (QUIT and five titles of two label
// lines) and, right of them, menu k (2 .. 6) holds the commands of title k while it is the
// open list (the framework's current submenu); a "?" beside every item marks its help strip.
// One item at a time is highlighted.
//
// An item's column is its left edge x and its row the y of its label position (35): its box
// reaches from x to x + 300 and from y 0 to the top of the strip; the first label line is
// written at (x, 88), the second at (x, 35). The lines of a label are separated by '\n'. The
// help strip of an item reaches from 40 units left of x up to x, and from 48 units above the
// row up to the top of the strip. Everything here reads the menu that menu_install was given;
// without one it does nothing.
#pragma once

#include <cstdint>
#include <string>

#include "graphics/editor/menu.h"

constexpr int RES_MENU_LISTS = 6;
constexpr int16_t RES_CODE_QUIT = 1;
constexpr int16_t RES_CODE_FAULT_COVERAGE = 402;

// The box of an item (screen units).
struct ResBox {
    double left, right, bottom, top;
};
ResBox resstrip_box(const MenuItem* item);

// The menu's hit rule (MenuConfig::hit_rule): MENU_ON_HELP on the item's help strip,
// MENU_ON_ITEM in its box, else MENU_ON_NOTHING. The strip is tested first.
int resstrip_hit_rule(const MenuItem* item, double x, double y);

// The label of an item, its lines joined by a blank ("Show time").
std::string resstrip_label(const MenuItem* item);
// The help topic of an item: "TRA" and its code.
std::string resstrip_topic(const MenuItem* item);

// Shows list k (1 the titles), drawing it into a segment of its own the first time; hides it.
void resstrip_show_list(int k);
void resstrip_hide_list(int k);

// Draws the titles, the open list and the highlight of the current item.
void resstrip_draw();
// Moves the highlight to an item and shows it (it is drawn once, at the first item it marks,
// in exclusive-or mode).
void resstrip_highlight(const MenuItem* item);
// Shows or hides the highlight.
void resstrip_show_highlight(bool on);

// Deletes the segments of the lists and the highlight (for tests and the end of the program).
void resstrip_free();
