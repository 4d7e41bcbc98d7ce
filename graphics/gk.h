// The graphics kernel: workstations, normalisation transformations, retained segments,
// output primitives and locator input.
//
// A program opens the kernel, opens and activates a workstation chosen by its terminal type
// ("FLASH..." the display, "MO..." a picture file), selects numbered normalisation
// transformations (world window -> NDC viewport), builds numbered segments of primitives and
// reads locator input. Every device action goes through the current workstation's table of
// operations, so the same drawing code reaches the display or a picture file.
//
// Coordinates passed in are doubles; stored points are single precision. Device coordinates
// have their origin at the lower left, y up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/ring.h"
#include "base/text.h"

struct RecordFile;
struct WorkstationDescription;
struct Segment;
struct SegmentLists;
struct EchoItem;

// ---- Records ---------------------------------------------------------------------------

struct NormalisationTransformation : RingNode {
    int16_t number;
    float window[4];     // xmin, ymin, xmax, ymax (world)
    float viewport[4];   // xmin, ymin, xmax, ymax (NDC)
    float scale_x;       // viewport extent / window extent
    float scale_y;
};

// Colour entry of a workstation's colour ring. A negative blue marks an entry of the colour
// map: the index is drawn with the palette entry given as red.
struct ColourEntry : RingNode {
    int16_t index;
    float red, green, blue;
};

// Segment flag bits.
enum : uint8_t {
    SEG_VISIBLE = 1,
    SEG_HOLDS_PRIMITIVES = 2,
    SEG_HIGHLIGHTED = 4,
    SEG_XOR = 8,
};

struct Segment : RingNode {
    uint8_t flags;
    int16_t number;
    WorkstationDescription* workstation;
    float shift_x, shift_y;     // segment transformation (NDC)
    SegmentLists* lists;        // primitives kept by the display; null elsewhere
    float bounds[4];            // device clip box while the segment is drawn
    int16_t transformation;     // current when the segment was made
};

// Primitive records (device coordinates).
struct PolylinePrimitive : RingNode {
    uint8_t linetype;   // bit 6: linewidth mode; bit 7: closed mark
    uint8_t colour;
    int16_t count;      // coordinates: twice the number of points
    float linewidth;
    float* points;      // x, y pairs
};

struct TextPrimitive : RingNode {
    uint8_t font;       // bit 7 text precision, low 7 bits the stroke font
    int16_t angle;      // degrees; bit 9 the linewidth mode
    int16_t colour;     // colour index in the low byte
    float linewidth;
    float width, height, spacing;
    float x, y;
    char* text;
};

struct BoxPrimitive : RingNode {
    uint8_t colour;
    float x1, y1, x2, y2;
};

enum : uint8_t { FILL_CIRCLE = 0, FILL_AREA = 1 };

// Filled circle (kind 0: centre, radius, angle) or filled area (kind 1: points). A filled
// flag of 0 makes the primitive a hole in the other fills of its segment.
struct FillPrimitive : RingNode {
    uint8_t kind;
    uint8_t colour;
    uint8_t filled;
    float cx, cy, radius, angle;
    int16_t count;      // kind 1: coordinates, twice the number of points
    float* points;
};

struct SegmentLists {
    float ref_x, ref_y;     // segment origin at creation (device)
    RingNode* polylines;
    RingNode* texts;
    RingNode* boxes;
    RingNode* fills;
};

enum : int16_t { ECHO_POLYLINE = 1, ECHO_RUBBER_BAND = 2, ECHO_SEGMENT = 3 };

struct EchoItem : RingNode {
    int16_t kind;
    int16_t transformation;
    int16_t count;                  // polyline points
    float* world_x;
    float* world_y;
    float* device_x;                // polyline: offsets from the cursor in device units
    float* device_y;
    float anchor_world[2];          // rubber band
    float anchor_device[2];
    Segment* segment;               // dragged segment
    float* image;                   // its lines relative to its reference point: x1 y1 x2 y2
    int32_t image_count;            // lines in image
};

// A saved screen area (slot 54).
struct GkScreenArea {
    int x1, y1, x2, y2;
    uint8_t* pixels;
};

// File name list of slot 57.
struct GkFileName {
    GkFileName* next;
    char* name;
};

// Further arguments of opening a workstation (slot 40).
struct GkOpenArgs {
    const char* program;       // palette section of the display
    double window_factor;
    RecordFile* picture;       // the picture-file workstation's record file
};

// ---- Workstation description -------------------------------------------------------------

// Slot 1 gives this for a locator input that was cancelled (the window closed).
constexpr int GK_LOCATOR_CANCELLED = -1;
// Slot 43 (and the dialogue window's reads) give this for a line longer than the buffer.
constexpr int GK_LINE_TOO_LONG = 9999;

// The 58 operations in slot order; null where a workstation lacks one.
struct WorkstationOps {
    void (*polyline)(int count, const float* xy);                                   // 0
    int (*request_locator)(int has_start, float* x, float* y);                      // 1: key or cancelled
    void (*create_segment)(Segment* segment, int n);                                // 2
    void (*close_segment)();                                                        // 3
    void (*rename_segment)(int old_n, int new_n);                                   // 4
    void (*delete_segment)(Segment* segment, int n);                                // 5
    void (*set_linetype)(int type);                                                 // 6
    void (*set_linewidth)(double width);                                            // 7
    void (*set_visibility)(Segment* segment, int visible);                          // 8
    void (*set_highlighting)(Segment* segment, int on);                             // 9
    void (*shift_segment)(Segment* segment, double dx, double dy);                  // 10 (NDC)
    void (*text)(float x, float y, const char* text, int length);                  // 11
    void (*set_char_size)(double width, double height, double spacing, int angle);  // 12
    void (*clear)();                                                                // 13
    void (*clear_viewport)(const NormalisationTransformation* t);                    // 14
    void (*set_text_precision)(int precision);                                      // 15
    void (*set_colour_representation)(int index, double r, double g, double b);     // 16
    void (*set_fill_colour)(int index);                                             // 17
    void (*message_hook)(const char* message);                                      // 18
    void (*set_segment_mode)(Segment* segment, int n, int mode);                    // 19
    void (*echo_segment)(EchoItem* item, int build);                                // 20
    void (*set_segment_origin)(double x, double y);                                 // 21
    void (*tw_set_position)(double x, double y);                                    // 22
    void (*tw_allocate_lines)(int flag);                                            // 23
    void (*tw_show)(int flag);                                                      // 24
    void (*tw_clear)();                                                             // 25
    void (*tw_set_visible_lines)(int n);                                            // 26
    void (*tw_set_line_length)(int n);                                              // 27
    void (*tw_set_line_count)(int n);                                               // 28
    void (*tw_set_char_size)(double width, double height, double spacing);          // 29
    void (*echo_polyline_hook)(int on, EchoItem* item);                             // 30
    void (*echo_rubber_band_hook)(int on, EchoItem* item);                          // 31
    void (*set_line_colour)(int index);                                             // 32
    void (*set_text_colour)(int index);                                             // 33
    void (*fill_box)(float x1, float y1, float x2, float y2);                       // 34
    void (*fill_circle)(SegmentLists* lists, FillPrimitive* fill);                  // 35
    void (*fill_area)(SegmentLists* lists, FillPrimitive* fill);                    // 36
    void (*set_readout)(int mode, int t, int decimals, const float* points, const float* steps);  // 37
    void (*inquire_readout)(int* mode, int* t, int* decimals, float* points, float* steps);       // 38
    void (*close)();                                                                // 39
    int (*open)(const char* terminal_type, const GkOpenArgs* args);                 // 40: 1 or 0
    void (*driver_service)();                                                       // 41
    void (*before_input)();                                                         // 42
    int (*read_line)(char* buffer, int max_length);                                 // 43: length or too long
    int (*read_key)();                                                              // 44
    void (*after_input)();                                                          // 45
    void (*message_output)(const char* message);                                    // 46
    int (*design_notice)(const char* name);                                         // 47: answers 1 or 0
    void (*design_notice_value)(int value);                                         // 48
    void (*bell)(int times);                                                        // 49
    void (*unused_50)();                                                            // 50
    void (*unused_51)();                                                            // 51
    void (*unused_52)();                                                            // 52
    int (*key_waiting)();                                                           // 53
    GkScreenArea* (*screen_area)(GkScreenArea* handle, const float* device_box, int restore);  // 54
    void (*apply_clip)(const float* device_box);                                    // 55
    void (*show_free_memory)(float x, float y);                                     // 56
    GkFileName* (*list_files)(const char* pattern);                                 // 57
};

constexpr size_t GK_WS_NAME = 22;   // 21 characters and a NUL

struct WorkstationDescription {
    WorkstationOps ops;
    char name[GK_WS_NAME];      // the name; receives the terminal type on opening
    size_t name_capacity;       // characters the name may hold (21 display, 2 picture file)
    float window[4];            // NDC
    float viewport[4];          // device
    float scale_x, scale_y;
    RingNode* colours;
    float char_height, char_width, char_spacing;   // device units, -999 unset
    int16_t char_angle;
    uint8_t font;
    int16_t active;
    uint8_t capabilities;       // bit 0 colour, bit 1 XOR form fields, bit 2 reported flag
    uint8_t compare_length;
};

// ---- Hooks -------------------------------------------------------------------------------

// Text drawing: the display draws text through one of these (bitmap text for precision 0,
// stroke text otherwise), at a device point with the sizes of slot 12. Null: no text shows.
using GkTextRoutine = void (*)(float x, float y, const char* text, int length);

// Font files. open_stroke_fonts is called when a workstation opens (1 ok, 0 failed: the
// opening fails), close_stroke_fonts when the kernel closes (it frees the fonts that the
// opening put on the kernel's font ring); read_pixfonts by the display's opening (0: the
// program ends). Null hooks are skipped.
struct GkFontHooks {
    int (*open_stroke_fonts)();
    void (*close_stroke_fonts)();
    int (*read_pixfonts)();
};

// The dialogue window as the kernel sees it: the display echoes a typed line and draws its
// caret there, a locator pick inside its frame scrolls it instead of being an input, and
// the delay of a journal entry is asked for on it. The dialogue window fills these and the
// display's window slots 22-29 (tw_install_hooks). Null hooks are skipped.
struct GkDialogueHooks {
    // A line input starts behind what the current line holds.
    void (*echo_begin)();
    // The text typed so far replaces the previous echo.
    void (*echo_text)(const char* typed, int length);
    // The device position and height of the caret; false while the window is not shown.
    bool (*caret)(float* x, float* y, float* height);
    // 1 when the device point lies in the window's frame and scrolled it, else 0.
    int (*hit_test)(float x, float y);
    // Prompts and reads one line (trim as tw_read_line); returns its length.
    int (*read_line)(char* buffer, size_t capacity, const char* prompt, TextTrim trim);
};

// Items that the kernel writes itself while a picture file is open. Null hooks are skipped.
struct GkPictureHooks {
    void (*text)(double x, double y, const char* text);                 // NDC position
    void (*text_size)(double height, double width_factor, double spacing, int angle);
    void (*clipping)(const float* box, int clipping_on, int applied);  // item 61
};

// Input journal. Recording gets every input as it is made (keys below 33 as themselves);
// replay supplies inputs while the journal mode is 2 and returns false at its end (the
// kernel then goes live).
struct GkJournalHooks {
    void (*record_locator)(int transformation, int key, double x, double y);
    void (*record_line)(const char* line);
    void (*record_key)(int key);
    bool (*replay_locator)(int* transformation, int* key, double* x, double* y);
    bool (*replay_line)(std::string* line);
    bool (*replay_key)(int* key);
};

enum : int16_t { GK_JOURNAL_LIVE = 0, GK_JOURNAL_SUSPENDED = 1, GK_JOURNAL_REPLAY = 2 };

using GkRedrawHook = void (*)();

// Told when the program begins (1) and ends (0) a wait for the user: a locator, line or key
// input read from the workstation (an input replayed from the journal is no wait). The
// editors hide their "BUSY" mark meanwhile.
using GkWaitHook = void (*)(int waiting);

// ---- Kernel state --------------------------------------------------------------------------

enum : int16_t { GK_CLOSED = 0, GK_OPEN = 1, GK_WS_OPEN = 2, GK_WS_ACTIVE = 3, GK_SEGMENT_OPEN = 4 };

struct KernelState {
    int16_t state;
    WorkstationDescription* current;
    int16_t description_count;
    RingNode* transformations;      // viewport input priority order
    RingNode* fonts;
    RingNode* segments;
    RingNode* echoes;
    NormalisationTransformation* current_transformation;
    double wd_ax, wd_bx, wd_ay, wd_by;     // world to device: x * a + b
    Segment* open_segment;
    bool open_segment_drawn;
    Segment* default_segment;       // number -2
    double origin_x, origin_y;
    float default_bounds[4];
    int16_t line_colour, fill_colour, text_colour;
    uint8_t linetype;
    float linewidth;
    uint8_t linewidth_mode;
    uint8_t font;
    int16_t text_precision;
    double char_height, width_factor, char_spacing;
    int16_t char_angle;
    int16_t drawing_mode;           // 1 normal, else XOR
    int16_t clipping;
    float clip_box[4];              // device
    int16_t device_clip_flag;       // locator confinement
    float device_clip_box[4];
    RecordFile* picture;
    int16_t journal_mode;
    std::string journal_name;       // deleted by gk_close_kernel when set
    GkTextRoutine bitmap_text;
    GkTextRoutine stroke_text;
    GkRedrawHook redraw_hook;
    GkWaitHook wait_hook;
    GkFontHooks font_hooks;
    GkDialogueHooks dialogue;
    GkPictureHooks picture_hooks;
    GkJournalHooks journal;
    int16_t segment_counter;
    int16_t segment_first;          // numbers handed out lie above this value
    bool segment_limit_logged;
    int16_t transformation_counter;
    int16_t text_segment_xor;       // gk_text_segment draws in XOR mode
    int16_t stack[16];
    int16_t stack_depth;
};

// The kernel's state (one per program).
KernelState& gk_state();
// Closes everything and forgets the state (hooks included), for tests. The dialogue window
// keeps its own state (tw_reset_for_tests).
void gk_reset_for_tests();

// ---- Kernel and workstations -------------------------------------------------------------

// The two built-in descriptions: the display ("FLASH", compare length 3) and the picture
// file ("MO").
WorkstationDescription* gk_display_description();
WorkstationDescription* gk_picture_description();

// Opens the kernel: the rings of transformations, fonts, segments and echo items,
// transformation 0 (the identity) as the current one and the default segment. 1, also
// when it is open already; 0 when memory ran out.
int gk_open_kernel();
// Deletes the journal file named in journal_name, frees every segment, echo item and
// transformation and the fonts (through the font hooks), and closes the kernel.
void gk_close_kernel();
// Opens the workstation whose name agrees with the terminal type on its compare length;
// it becomes the current workstation and its viewport the clip box, and the stroke fonts
// are opened through the font hook. The terminal type is cut to the name's length in
// place (it needs no more room than it has). 0 with "\nGKS001 Unrecognized terminal type
// (%s).\n" on the console when none matches; 0 when the workstation's opening or the
// fonts failed ("GKS002  Can't load font description." logged); else 1.
int gk_open_workstation(char* terminal_type, const GkOpenArgs* args);
// Closes the workstation of exactly that name (deactivating it); an unknown name does
// nothing.
void gk_close_workstation(const char* name);
// Makes the workstation of exactly that name active and current; its transformation and
// clipping are computed again.
void gk_activate_workstation(const char* name);
// Marks the workstation of exactly that name inactive.
void gk_deactivate_workstation(const char* name);
// The lengths of gk_find_workstation other than a count of characters.
constexpr int GK_COMPARE_LENGTH = -1;   // the description's own compare length
constexpr int GK_WHOLE_NAME = 999;      // the whole name, exactly
// The description whose name agrees with name on length characters; null when none does.
WorkstationDescription* gk_find_workstation(const char* name, int length);
// Sets (or adds) the colour of an index on the named workstation and hands it to the
// workstation; a negative blue marks a colour-map entry (red is the palette entry), which
// is only kept.
void gk_set_colour_representation(const char* workstation, int index, double red, double green, double blue);
// The colour entry of an index on a workstation, or null.
ColourEntry* gk_find_colour(WorkstationDescription* ws, int index);
// The three capability bits of the current workstation (0 without one): colour, XOR form
// fields, reported flag. Null pointers are skipped.
void gk_inquire_capabilities(uint8_t* bit0, uint8_t* bit1, uint8_t* bit2);
// Sets the hook that redraws the program's picture after the screen was lost.
void gk_set_redraw_hook(GkRedrawHook hook);
// Sets the hook told of waits for the user (null: none).
void gk_set_wait_hook(GkWaitHook hook);

// ---- Normalisation transformations ------------------------------------------------------------
// Transformation 0 is the identity (window and viewport the unit square) and never changes.
// The transformation ring is also the viewport input priority, highest first.

// Transformation n, or null when it does not exist and create is 0; with create it is
// made (window and viewport the unit square) at the front of the ring. Null when memory
// ran out.
NormalisationTransformation* gk_find_transformation(int n, int create);
// Makes transformation n current (creating it), resets the workstation's character sizes
// and recomputes the clipping and the echo items of n.
void gk_select_transformation(int n);
// Sets the world window (xmin, ymin, xmax, ymax) or the NDC viewport of transformation n
// (creating it); nothing for transformation 0.
void gk_set_window(int n, const float* box);
void gk_set_viewport(int n, const float* box);
// Moves transformation n in the input priority: with reference < 0 to the front (higher)
// or the back; otherwise just above (higher) or below the reference transformation.
void gk_set_input_priority(int n, int reference, int higher);
// Recomputes the world-to-device factors of the current transformation and workstation.
void gk_compute_transformation();
// The conversions of gk_transform_point.
enum GkTransformMode : int {
    GK_WORLD_TO_NDC = -1,     // through the current transformation's window and viewport
    GK_WORLD_TO_DEVICE = 0,   // through the factors of gk_compute_transformation
    GK_NDC_TO_DEVICE = 1,     // through the current workstation's window and viewport
};
// Converts the point (x, y) as mode says into (*x_out, *y_out).
void gk_transform_point(float* x_out, float* y_out, double x, double y, GkTransformMode mode);
// Sets clipping at the current transformation's viewport on (1) or off (0); a picture file
// being written records the change.
void gk_set_clipping(int flag);
// Makes the current transformation's viewport, in device coordinates, the clip box of the
// kernel and the workstation.
void gk_apply_clipping();
// Confines the locator to a world box of the current transformation (flag 1) or to the
// workstation's viewport (flag 0).
void gk_set_device_clip(int flag, const float* world_box);
// Clears the viewport of transformation n on the current workstation (when both exist).
void gk_clear_viewport(int n);
// Unlinks and frees transformation n (never 0); a current one hands over to 0.
void gk_delete_transformation(int n);
// Hands out transformation numbers from 1000 up, skipping numbers in use and wrapping at
// 32767 back to 1000; -1 (and a logged message) when every number is in use.
int gk_new_transformation_number();

// ---- Segments ---------------------------------------------------------------------------
// Segments are numbered; they belong to the workstation that was current when they were
// made, and are found only while it is current. While a segment is open, the primitives go
// into it (the display keeps them for redrawing) and show only when it is visible.

// The first number handed out is first + 1 (4999 in the editors, 50 in the stimuli editor).
void gk_set_segment_counter(int first);
// The next free number above the program's fixed numbers: numbers in use are skipped, the
// counter wraps from 32767 back to the first number; "Exceeding segment number limit\n" is
// logged when 32767 is reached and again, with the result -1, when every number is in use.
int gk_new_segment_number();
// Opens segment n (made visible, with the clip box and the current transformation, unless
// it exists): 1, or 0 for a negative number, a closed kernel or no memory.
int gk_create_segment(int n);
// Closes the open segment; it keeps the mark whether anything was drawn into it.
void gk_close_segment();
// Shows or hides segment n (visible 1 or 0); a segment with nothing drawn is left alone.
void gk_set_visibility(int n, int visible);
// Highlights segment n (on 1) or ends the highlighting (0).
void gk_set_highlighting(int n, int on);
// Drawing mode of segment n (mode 1 normal, otherwise XOR), or of everything drawn outside
// segments for n = -999.
void gk_set_segment_mode(int n, int mode);
// The origin (world) that the next segments keep as their reference point.
void gk_set_segment_origin(double x, double y);
// Moves segment n to the shift (dx, dy) in NDC (slot 10 with the change).
void gk_set_segment_shift(int n, double dx, double dy);
// 1 when segment n exists on the current workstation, else 0.
int gk_segment_exists(int n);
// Segment n of the current workstation, or null.
Segment* gk_find_segment(int n);
// Deletes segment n with its primitives (the workstation erases it); echo items forget it.
void gk_delete_segment(int n);
// Draws again every visible segment of the named workstation that holds primitives.
void gk_redraw_segments(const char* workstation);
// Clears the current workstation; without keep its segments are marked invisible.
void gk_clear_workstation(int keep);
// Replaces segment n by one holding text at (x, y) (in XOR mode when text_segment_xor is
// set).
void gk_text_segment(int n, const char* text, double x, double y);
// Frees the primitives a segment keeps (the segment stays).
void gk_free_segment_lists(Segment* segment);
// Draws a segment's kept primitives on the display (on 0 erases them), areas first.
void gk_draw_segment(Segment* segment, int on);

// ---- Output primitives and attributes ----------------------------------------------------
// Points are world coordinates of the current transformation (NDC while a picture file is
// written). Each primitive is kept in the open segment and drawn when it shows.

// A polyline of n points (x, y pairs); fewer than 2 points draw nothing.
void gk_polyline(int n, const float* xy);
// A filled box in the fill colour, cut to the clip box when clipping is on.
void gk_fill_box(double x1, double y1, double x2, double y2);
// A filled circle (angle in degrees) or area of n points (1..16383); filled 0 makes it a
// hole in the other fills of its segment.
void gk_fill_circle(double x, double y, double radius, double angle, int filled);
void gk_fill_area(int n, const float* xy, int filled);
// A text of at most 80 characters at (x, y) in the current size, font and colour.
void gk_text(double x, double y, const char* text);
// Text height (world), width factor (1: the standard width), spacing and angle (degrees).
void gk_set_text_size(double height, double width_factor, double spacing, int angle);
// Text precision 0 (the display's bitmap text) or higher (stroke text).
void gk_set_text_precision(int precision);
// Orders a box's corners and cuts it to clip (x1, y1, x2, y2); 0 when it lies wholly
// outside (the box then only ordered), else 1.
int gk_clip_box(float* x1, float* y1, float* x2, float* y2, const float* clip);
// Moves (x, y) onto the nearest multiple of 45 degrees around (ref_x, ref_y), keeping its
// distance; with round the offsets are rounded to whole units.
void gk_snap_to_45_degrees(double ref_x, double ref_y, double* x, double* y, int round);
// Line attributes. The linetype and width reach the workstation when they change (while
// a segment keeps primitives, the linetype only when it closes); width mode 1 takes the
// width in world units.
void gk_set_linetype(int type);
void gk_set_linewidth(double width);
void gk_set_linewidth_mode(int mode);
// Colour indexes of lines, texts and fills.
void gk_set_line_colour(int index);
void gk_set_text_colour(int index);
void gk_set_fill_colour(int index);
// The scan-line fill of slots 35 and 36 (lists: the segment's, for its holes; or null).
void gk_scan_fill(SegmentLists* lists, FillPrimitive* fill);

// ---- Input ------------------------------------------------------------------------------

// On entry *t, *x, *y give the start position (a negative *t: none); on return the
// transformation and the world point of the input. Returns the key, 0 when cancelled.
// While the journal replays, its entries are the input (a delay entry waits); the key 'D'
// asks for a delay to record instead of a point; a pick in the dialogue window scrolls it.
int gk_request_locator(int* t, double* x, double* y);
// Starts (on 1) an echo polyline of n world points that moves with the cursor, or ends
// (on 0) the last one.
void gk_echo_polyline(int on, int n, const float* x, const float* y);
// Starts (on 1) a rubber band from the world point to the cursor, or ends (on 0) the last.
void gk_echo_rubber_band(int on, double x, double y);
// Drags segment n with the cursor; n = 0 ends every segment echo.
void gk_echo_segment(int n);
// Cursor position readout: mode 0 off, 1-3 the readout's forms with transformation t, the
// decimals, the reference points (world) and for mode 1 the steps.
void gk_set_position_readout(int mode, int t, int decimals, const float* points, const float* steps);
// The readout as set, in world units of its transformation.
void gk_inquire_position_readout(int* mode, int* t, int* decimals, float* points, float* steps);
// Saves the pixels under a world box (returns the handle, null when nothing was saved), or
// with a handle restores them and frees the handle.
GkScreenArea* gk_save_screen_area(GkScreenArea* handle, double x1, double y1, double x2, double y2);
// Frees a saved area without restoring it.
void gk_drop_screen_area(GkScreenArea* handle);
// 1 when a key waits on the current workstation, else 0.
int gk_key_pressed();
// Pushes value on the kernel's small stack, or pops the top when it is -value (a full
// stack takes nothing more).
void gk_push_or_cancel(int value);
// Rings the bell times times.
void gk_bell(int times);
// Hands the name of a design's process file ("<design>.pid") to the current workstation:
// when its slot 47 answers 1, slot 48 is called with the value 16. The workstations of this
// system leave both slots empty, so nothing happens with them.
void gk_notify_design(const char* name);
// Device point of the current transformation's recomputed echo items (after selection).
void gk_update_echo_items(int n);
