// The layout editor's shared state: the board being edited, the views, the working layer
// and the toggles of the status panel, the last input event and the flags that commands and
// the command loop exchange.
//
// Every handler of the layout editor works on the one EditorState that pcb_editor()
// returns. The program's start-up fills it (design name, terminal type, working store);
// the dialogue, view, drawing and picking modules of this folder read and change it.
#pragma once

#include <cstdint>
#include <string>

#include "base/ring.h"
#include "pcb/board/board.h"
#include "pcb/netlist/dlib.h"
#include "pcb/board/wordstore.h"

// ---- Fixed views and segments ------------------------------------------------------------

enum PcbView : int {
    PCB_VIEW_MENU = 1,      // menu column
    PCB_VIEW_MESSAGE = 3,   // message strip above the drawing
    PCB_VIEW_DRAWING = 4,   // the board
    PCB_VIEW_READOUT = 5,   // view 4 scaled to display units, for the position readout only
    PCB_VIEW_STATUS = 20,   // status panel area
    PCB_VIEW_CHOICE = 30,   // the choice area of COMPONENT Place, beside the narrowed drawing
};

// Retained segments of this folder (numbers below the counter's first, 4999).
// The menu framework holds 200-204 ("BUSY", the item frames, the highlighted item), 210
// (the yes/no box) and 221-231 (the menu panels).
enum PcbSegment : int {
    PCB_SEG_FORMAT_TRIAL = 205, // the outline of a board format on trial
    PCB_SEG_MARK = 206,        // the cross at the last digitised point
    PCB_SEG_HIGHLIGHT = 207,   // the single highlight box
    PCB_SEG_ECHO = 208,        // the placement echo
    PCB_SEG_TRIAL = 209,       // a rectangle drawn while the user digitises its corners
};

// Colour indexes of the pcblayout palette (0-15) that are not per layer.
enum PcbColour : int {
    PCB_COLOUR_BACKGROUND = 0,
    PCB_COLOUR_TEXT = 1,
    PCB_COLOUR_OUTLINE = 5,     // board outline, inner artwork and reference marks
    PCB_COLOUR_HIGHLIGHT = 7,   // highlighted pads, conflict boxes, the digitised cross
    PCB_COLOUR_GRID = 8,
    PCB_COLOUR_PANEL = 12,      // status panel and navigation form fields
};

// Default colour of layers C, 1-6, NC, SC, SNC.
extern const int PCB_DEFAULT_LAYER_COLOURS[PCB_LAYER_COUNT];

// ---- Settings of the status panel ----------------------------------------------------------

enum PcbViewSide : int { PCB_SIDE_C = 0, PCB_SIDE_N = 1 };
enum PcbLineAngle : int { PCB_ANGLE_ANY = 0, PCB_ANGLE_90 = 1, PCB_ANGLE_45 = 2 };
// Which connections (copper tracks) a redraw shows: all, or those whose word 27 has the bit;
// silk-screen lines are shown whatever the choice.
enum PcbConnectionView : int { PCB_SHOW_ALL = 0, PCB_SHOW_RATS_NEST = 1, PCB_SHOW_AUTO_ROUTED = 2 };

// Answers whether pad `pad` (1-based) of the element at `record` belongs to the net traced.
using PcbTracedNetHook = int (*)(int32_t record, int32_t pad);

// A highlighted element and the graphics segment it was drawn in (the marker list).
struct PcbMarker : RingNode {
    int segment;
    int32_t record;
};

// The design name of a run that has none: the hand-over file's word for "no design". It is
// never taken as a design's name.
constexpr char PCB_NO_DESIGN[] = "<unspec>";

// What FETCH DESIGN has done in this run (one fetch per run).
enum PcbFetchFlags : int {
    PCB_FETCHED_DESIGN = 1,   // a design was fetched (its library read, or tried)
    PCB_FETCHED_BOARD = 2,    // its board file was loaded
};

// Points of the digitised vertex buffer (a track, plane or outline being entered).
constexpr int PCB_VERTEX_BUFFER = 129;

// The drawing window and its frame.
struct PcbDrawingView {
    double window[4];     // x1, y1, x2, y2 in mils, ordered; what the user asked to see
    double shown[4];      // the window widened to the viewport's aspect (view 4's window)
    float viewport[4];    // NDC
    int side;             // PcbViewSide; the N side shows the board mirrored left to right
    bool pan_allowed;     // key '2' in the drawing view centres the window on the cursor
};

// The cursor position readout of the MEASURE menu.
struct PcbXyMonitor {
    bool on;
    double origin[2];     // mils: the readout shows distances from here
    double position[2];   // NDC of the readout text
};

struct EditorState {
    // Set by start-up.
    std::string design_name = PCB_NO_DESIGN;
    bool design_named;
    char terminal_type[32];
    std::string instance = "1";
    std::string program_name;
    std::string banner;
    int old_board_mode;       // 0, 1 after "-old", 2 while a board of the old layout is loaded
    WordStore* work_store;

    bool exit_requested;      // EXIT ran: the command loop ends

    // Flags commands exchange. quit: the user typed Q at a question; the command stops.
    // abort: the input ended (the display closed or the locator was cancelled); every modal
    // loop ends and so does the command loop.
    bool quit;
    bool abort;
    // refused: an edit of the running command was refused (a join of two nets that may not
    // meet, say); the callers of a shared routine stop on it. Unlike abort it says nothing
    // about the input, and the command loop clears it with the quit flag before every command,
    // so one refusal never cuts a later command short.
    bool refused;
    bool message_shown;       // a message was shown since the dialogue line was cleared
    bool event_carried;       // the menu framework's last event is still to be answered:
                              // pui_read_event returns it instead of reading
    long events_read;         // inputs taken from the locator so far: a caller tells by it
                              // whether a routine it ran read any input at all

    // Board facts kept from the header (pcb_editor_load_header).
    int32_t board_width;
    int32_t board_height;
    int32_t grid_origin[2];
    WorkingDefaults defaults;
    int32_t highest[8];       // the highest element number of each type 0-7
    // The board's revision (header record 1 word 13) as fetched, negated until BOARD IDENT
    // sets it; the store keeps the value of the file.
    int32_t revision;

    // Design files.
    DesignNetlist* netlist;   // the design's netlist (start-up sets it), or null
    int fetch_flags;          // PcbFetchFlags
    bool netlist_loaded;      // the design library was read: back annotation may be written
    bool design_modified;     // the board was changed since start-up, the fetch or the save
    // A design whose board file FETCH found but did not load (it could not be read, or the
    // user kept the board on the screen): EXIT asks before it writes over that file.
    std::string unloaded_board;

    // The digitised vertex buffer: the points of the element being entered.
    int32_t vertex_x[PCB_VERTEX_BUFFER];
    int32_t vertex_y[PCB_VERTEX_BUFFER];
    int vertex_count;

    // Status panel.
    PcbDrawingView view;
    int work_layer;           // BoardLayer
    bool grid_display;
    int line_angle;           // PcbLineAngle
    bool layer_active[PCB_LAYER_COUNT];
    int layer_colour[PCB_LAYER_COUNT];
    int connection_view;      // PcbConnectionView

    // Picking and digitising.
    double last_point[2];     // the last digitised point (whole mils)
    double last_reference[2]; // the last reference point of placement digitising
    RingNode* markers;        // PcbMarker nodes of highlighted elements
    bool highlight_shown;

    // Traced net: while traced_net is not 0 the redraw asks the hook about every pad.
    int32_t traced_net;
    PcbTracedNetHook pad_in_traced_net;

    PcbXyMonitor monitor;
    bool in_redraw;           // a redraw is running
    void (*window_changed)(); // told after every change of the drawing window (null: none)
};

// The one editor state of the program.
EditorState& pcb_editor();
// Puts the state back to its start values: no store, design "<unspec>", all layers
// active in their default colours, snap on, grid display off, line angle ANY, component
// side shown. Frees the marker list's nodes (not their segments). For start-up and tests.
void pcb_editor_reset();

// Marks the design modified (EXIT and FETCH DESIGN ask before they lose the change).
void pcb_mark_modified();

// Reads the board facts the editor keeps from the working store's header: board size,
// grid origin, working defaults (words 14-18; displayed pitch and connect on demand stay).
void pcb_editor_load_header();
// Sets every type's highest number from the elements of the working store.
void pcb_editor_count_highest();

// The grid origin: header record 2 words 14-15 of the working store (a board format or a
// command may have changed them), the editor's copy while there is no store.
void pcb_grid_origin(int32_t origin[2]);

// The layer of a colour table lookup: the layer's colour, or the background for a layer
// outside 0-9 (such a layer is never drawn).
int pcb_layer_colour(int layer);
// 1 when the layer is 0-9 and active.
int pcb_layer_active(int layer);

// 1 when a net is traced and the hook finds the pad among its pins; 0 otherwise (also
// while no hook is set).
int pcb_pad_in_traced_net(int32_t record, int32_t pad);
