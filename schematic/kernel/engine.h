// The schematic's editing engine: how handlers talk to the user (prompt line, reports,
// typed lines, yes/no questions, identities), the views, handing a pick back to the command
// loop, the two pick lists, regenerating the screen and showing a level in a window.
#pragma once

#include <cstddef>
#include <string>

struct Level;
struct Placement;
struct Signal;
struct Connection;
struct Page;
struct PinInstance;
struct ListWindow;
struct RingNode;

// ---- Dialogue -----------------------------------------------------------------------

// Prints a text in the dialogue window and marks a message as shown. end_echo first ends a
// running rubber-band echo. Texts begin with "\n" when they start a new line.
void sch_show_prompt(const char* text, int end_echo = 0);
// Clears the dialogue window unless a message was shown since the last call; then forgets
// the message. Handlers call it when they start, so a message stays until the next command.
void sch_flush_prompt();
// Forgets that a message was shown, so that the next sch_flush_prompt clears the dialogue
// window. The command loop calls it each time a command has returned: what a command showed
// stays until the next command starts, and not through it.
void sch_forget_message();
// Logs a message in "cae.err" (date-time and message lines; skipped when the log cannot be
// opened) and shows it.
void sch_report(const char* message);
// True from a close of the window until the command loop answers it with EXIT. Meanwhile
// every wait of a command ends at once as the wait that met the close did (an empty line, a
// NO, a cancelled input), so that the command ends without taking more input and EXIT asks
// its questions next.
bool sch_closing();
// Reads a line in the dialogue window after the prompt, with "BUSY" hidden meanwhile.
// Returns its length; the buffer holds at most cap - 1 characters, blanks trimmed at both ends.
// Empty at once while sch_closing().
int sch_read_line(const char* prompt, char* buffer, size_t cap);
// Asks a question in a YES/NO box: view SCH_VIEW_ANSWER (the answer field; (x, y) negative
// places it at the field's start) or SCH_VIEW_HELP. 1 YES, 0 NO; NO at once while
// sch_closing().
int sch_ask_yes_no(int view, const char* question, double x = -1, double y = -1);
// The YES/NO question of the database's hooks (asked in the answer field).
int sch_ask_yes_no_hook(const char* question);

// The design-name prompt of EXIT: a known name is offered ("Design = %s", YES keeps it);
// else "\nDesign = " is asked on the dialogue line. The answer loses its extension and is
// upper-cased. 1 with the name in name (cap bytes), 0 when the answer was empty or the name is
// not a valid design name.
int sch_ask_design_name(char* name, size_t cap);
// A typed design name as sch_ask_design_name takes it: the extension dropped, upper-cased, one
// field ("\nSpace not allowed here." otherwise). 1 with the name in name, else 0.
int sch_take_design_name(const char* answer, char* name, size_t cap);

// The first "%s%d" of prefix and n = (components of the level), n + 1, ... that no component
// of the level has.
std::string sch_new_component_identity(Level* level, const std::string& prefix);
// Which typed identities sch_ask_component_identity takes.
enum SchIdentityAsk : int {
    SCH_IDENTITY_NEW = 0,    // only one no component of the current level has
    SCH_IDENTITY_ANY = 1,    // any valid name (COMPONENT Define completes an existing one)
};
// Proposes an identity with the Block prefix and applies the Answer mode of the status panel:
// QUE asks "Identity = /%s/" (YES takes it), NO asks "\nIdentity = " until the upper-cased
// answer is new in the current level (with SCH_IDENTITY_ANY until it is a valid name), YES
// takes the proposal and prints it. 1 with the identity; 0 for an empty answer, after which,
// when drop_unused is set, the current type is deleted if it has no instances.
int sch_ask_component_identity(std::string* identity, bool drop_unused, SchIdentityAsk ask = SCH_IDENTITY_NEW);

// ---- Views and the command loop -------------------------------------------------------

// Selects a view; text precision follows (stroke text on the page, bitmap text elsewhere).
void sch_select_view(int view);
// Starts the rubber band echo from a page point, anchored in the page view whatever view the
// last input selected (the page view stays selected).
void sch_start_rubber_band(double from_row, double from_column);
// Switches the highlight of the menus off: the highlighted item is drawn normal again on its
// panel. The selected view stays.
void sch_hide_highlight();
// Ends the running command so that its last input goes to the command loop: flushes the
// prompt, hides the highlight, leaves the input pending and selects the menu view.
void sch_pass_pick_to_main_loop();

// ---- Pick lists -----------------------------------------------------------------------

struct SchPickLists {
    ListWindow* macros;            // component types except the root type
    ListWindow* libraries;         // unlocked source libraries
    std::string* macro_names;      // the texts the lists show (owned here)
    char** macro_entries;
    int macro_count;
    std::string* library_names;
    char** library_entries;
    int library_count;
};
SchPickLists& sch_pick_lists();
// Rebuilds a pick list from the database; show makes it visible.
void sch_fill_macro_pick_list(int show);
void sch_fill_library_pick_list(int show);
// Rebuilds the macro pick list after the types changed; it stays shown when it was.
void sch_refresh_macro_pick_list();
// Appends a name to the macro pick list and shows it again.
void sch_add_macro_pick_entry(const std::string& name);
// The type picked in the macro list becomes the current type ("*#*ROOT*#*" is never picked).
void sdb_select_picked_macro_type();
// Deletes both lists.
void sch_free_pick_lists();


// ---- Screen ---------------------------------------------------------------------------

// Regenerates the screen from the database: the current page with its format, its parts and
// (unless a symbol is edited, whose part is drawn as edited) its connections, then the menu
// panels, the scratch segments of the running command highlighted, and the pan panels.
void sch_redraw_all();
// Draws the current page again with its format, texts and lines, then its parts and (unless a
// symbol is edited) its connections over them, in the order sch_redraw_all draws them: after a
// change of the page's texts or lines, so that nothing of the page comes to lie over its parts.
void sch_redraw_page_contents();
// Shows the current level in a new page window (world corners): clamped to the page, widened
// to the page view's shape and rounded to whole grid steps; the pan panels follow, the view is
// cleared, the page's segments deleted and the page drawn again.
void sch_show_level(int mode, double x0, double y0, double x1, double y1);

// Pans the page window by a fraction of its size (dx, dy in windows), keeping it inside the
// page, and shows the level again.
void sch_pan_page(double dx, double dy);
// Centres the page window on a world point, keeping its size and the page's edges.
void sch_centre_page(double x, double y);

// ---- Database maintenance -------------------------------------------------------------

// Deletes the connection's segment and route legs and marks it unrouted.
void sdb_unroute_connection(Connection* connection);
// Removes the signal's reference to a pin (the pin loses its signal when it was this one).
void sdb_remove_pin_from_signal(Signal* signal, PinInstance* pin);
// Removes the page's reference to the signal's connection on it.
void sdb_remove_page_connection_ref(Page* page, Signal* signal);
// Frees the signal's connections on pages where none of its pins lie.
void sdb_drop_empty_connections(Signal* signal);
// The signals (each once) connected to pins of the given placements on the current page, as a
// new ring of references (the caller frees it with sdb_free_ref_list).
RingNode* sch_collect_part_signals(Placement* const* parts, int count);
// Sets the identity-off (4) and type-off (2) flags of a placed part from the working
// defaults.
void sch_apply_text_visibility(Placement* placement);
