// Positioning shared by the commands that put an element on the board (Place, Copy, Move):
// typed coordinates or digitising with the orientation chosen interactively, the clearance
// test with its question, and the box that the group commands digitise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// How a positioning ended.
enum PcmdPosition : int {
    PCMD_POSITIONED = 0,      // the reference point, box and quadrant are set
    PCMD_POSITION_EMPTY = 1,  // the typed coordinates were left empty
    PCMD_POSITION_VIEW = 2,   // an input in another view than the drawing (the menu framework's
                              // last event) ended it
    PCMD_POSITION_ENDED = 3,  // the input ended
};

// What placing one component came to.
enum PcmdPlaceResult : int {
    PCMD_PLACED = 0,        // stored; or a footprint of an unknown kind, which places nothing
    PCMD_NOT_PLACED = 1,    // refused, abandoned by an input in the choice area, an empty typed
                            // answer or a Q; or the footprint cannot be read
    PCMD_NEXT_SHAPE = 2,    // an input from another view than the drawing and the choice area:
                            // the caller tries the type's next footprint
    PCMD_PLACE_ENDED = 3,   // a pick in the menus (the command loop's next event) or ended input
};
// The result of a positioning that did not place.
PcmdPlaceResult pcmd_place_result(PcmdPosition at);

// Places a box given for an element at (*ref_x, *ref_y) in *quadrant, its x times mirror (1,
// or -1 for an element seen from the other side). With "Digitise by default" on the box follows
// the cursor (snapped to the grid) and the key '2' turns it a quarter until a pick or '1'
// accepts. Off, "\nCoordinates (x, y) = " is asked first and the box is then shown at the
// typed point for the orientation: the typed point is kept, the pick only chooses the
// orientation. On PCMD_POSITIONED the reference point, the box (placed, ordered) and the
// quadrant are the new ones; otherwise they are unchanged.
PcmdPosition pcmd_position_box(double* ref_x, double* ref_y, int32_t box[4], int* quadrant, int mirror);

// What pcmd_check_room decided.
enum PcmdRoom : int {
    PCMD_ROOM_FREE = 0,       // nothing too close, or the violation was accepted
    PCMD_ROOM_REFUSED = 1,    // the box leaves the board, the user refused, or no question was
                              // allowed: position again
    PCMD_ROOM_ABANDON = 2,    // a Q was typed or the input ended: give the element up
};
// The clearance test of a box about to be stored: pgeo_space_test_excluding with the records
// given (the walk stops at `stop`, 0: never). A box leaving the board is highlighted and
// off_board shown. An element too close highlights the box and asks "Accept space violation"
// when conflict is null, else shows conflict. The highlight is taken away afterwards.
PcmdRoom pcmd_check_room(int32_t stop, const std::vector<int32_t>& excluded, int type_filter, const int32_t box[4],
                         int component, const char* off_board, const char* conflict);

// Asks for a box by two corners in the drawing view (the first prompt shown before; a rubber
// band from the first corner). 1 with the box ordered; 0 when an input outside the drawing
// view ended it (passed to the command loop) or the input ended.
int pcmd_digitise_box(double box[4]);

// The yes/no question "Are you sure" at the last event; 1 yes.
int pcmd_confirm();

// The next input of a command that picks on the board: 1 with a point of the drawing view; 0
// when the command ends (a pick in the menus, handed to the command loop, or ended input).
// Inputs in other views ring the bell.
int pcmd_next_pick(double* x, double* y);
// Shows the prompt and reads a pick in the drawing view as pcmd_next_pick does, snapped to the
// grid into (*x, *y) in whole mils; false when a menu pick or ended input ends the command.
bool pcmd_digitise_point(const char* prompt, int32_t* x, int32_t* y);
// The loop of a command that acts on picked elements: shows the current item's prompt, then for
// every pick in the drawing view finds the element of the pick type (pcmd_pick_at, `missed`
// shown on a miss) and calls act with its record, showing the prompt again afterwards; act
// returns false to end the command. Ends as pcmd_next_pick does.
void pcmd_for_each_pick(int type, const char* missed, const std::function<bool(int32_t)>& act);
// Shows the current item's prompt (nothing for an empty one).
void pcmd_show_prompt();
// The element of the given pick type (pcb_pick_element's) at the point (x, y) of the drawing:
// its first record, which the store's record buffer then holds; 0 with `missed` shown when
// nothing is there.
int32_t pcmd_pick_at(int type, double x, double y, const char* missed);
