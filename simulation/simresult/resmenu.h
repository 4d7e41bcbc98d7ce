// The result analysis's menu in the command strip: a row of titles (QUIT and five titles
// of two label lines) and, right of them, the commands of the title picked last; a "?"
// beside every item marks its help strip. One item at a time is highlighted.
//
// Items are 300 units wide (x to x + 300, y 0 to 170) with their label position at (x, 35);
// the first label line is written at (x, 88), the second at (x, 35). The help strip of an
// item reaches from 40 units left of its label position up to it, and from 48 units above
// it up to the top of the strip.
#pragma once

#include <cstdint>
#include <string>

#include "base/ring.h"

using ResHandler = void (*)();

struct ResMenuItem : RingNode {
    float box[4];            // left x, right x, lower y, upper y
    float label[2];          // label position
    const char* lines[2];    // the label lines; the second may be null
    ResHandler handler;
    int16_t code;
};

constexpr int RES_MENU_LISTS = 6;
constexpr int16_t RES_CODE_QUIT = 1;
constexpr int16_t RES_CODE_FAULT_COVERAGE = 402;

struct ResMenu {
    RingNode* lists[RES_MENU_LISTS + 1];   // [1] the titles; [k] the commands of title k
    int16_t current_list;                  // the open list (the code of the last title), 0 none
    ResMenuItem* current_item;             // the item picked last
    bool commands_started;                 // a command item has been picked since start-up
};

ResMenu& res_menu();
// Deletes the lists and their segments (for tests and the end of the program).
void resmenu_free();

// Creates the six item lists (`res_build_menu`), each item with the handler that
// res_command_handler gives for its code. Nothing is drawn.
void res_build_menu();
// The label of an item, its lines joined by a blank ("Show time").
std::string resmenu_label(const ResMenuItem* item);
// The help topic of an item: "TRA" and its code.
std::string resmenu_topic(const ResMenuItem* item);

// What a point of the screen lies on: the open list is searched first, then the titles.
enum ResMenuHitKind : int { RES_MENU_NONE = 0, RES_MENU_ITEM = 1, RES_MENU_HELP = 2 };
struct ResMenuHit {
    ResMenuHitKind kind;
    ResMenuItem* item;
};
ResMenuHit resmenu_hit(double x, double y);

// Finds the item under a pick (`res_dispatch`): a help strip shows the item's help pages;
// an item becomes the current item, is highlighted and its handler runs (the first command
// item after start-up first gives the dialogue window 5 lines and sets the diagram's lower
// edge); a pick on nothing sounds the bell.
void res_dispatch(double x, double y);

// Opens the list of the current item's code (the handler of the titles): the title is
// highlighted, the list open before is hidden and the new one shown.
void resmenu_open_list();

// Draws the titles, the open list and the highlight (each list is drawn once into a
// segment of its own and afterwards only shown).
void resmenu_draw();
// Shows or hides the highlight of the current item.
void resmenu_show_highlight(bool on);

// Shows the help pages of a topic page by page with the question "More info?", then
// draws the screen again.
void resmenu_show_help(const std::string& topic);
