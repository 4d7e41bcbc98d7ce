// Small services the editing commands share: typed layer letters, the connection-limit
// message, layer codes for reports and the dialogue line, new net labels, the carrying of net
// labels along connected tracks and planes, and the value editor with units and limits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The layer of a typed answer, by its first character in upper case: '1'-'6' give 1-6, 'C' 0,
// 'N' 7, 'S' -1 (a silk layer, which the caller refines from a second letter). 'Q' sets the
// editor's quit flag and gives -2, as does every other character (and an empty text).
int pcb_parse_layer_letter(const char* text);

// Shows "No more connections possible. %c%ld,%ld" on the dialogue line: the identity's type
// letter and number, and the pad number given.
void pcmd_report_connection_limit(int32_t identity, int32_t number);

// The two-character layer code of report lines, into buffer (3 bytes at least): nothing for
// pad components and vias, nor for a pad group whose layer word has no silk flag (bit 3),
// and the result is 0; "C " or "N " by bit 0 of the layer word for edge connectors, flat packs,
// texts and pad groups with the silk flag; "SP" for layer -1; "SC" and "SN" for the silk
// layers 8 and 9; else the layer's character of "C123456N" and a blank ("? " outside -1..9).
// Returns 2 when a code was written.
int pcmd_layer_code(int type, int32_t layer, char* buffer, size_t capacity);

// Writes the same on the dialogue line: "C" or "N" for side-bound elements, "*" for layer -1,
// "C" for 0, "N" for 7, "L%ld" for inner layers, "SC" and "SN" for the silk layers, and
// nothing for pad components, vias and pad groups without the silk flag.
void pcmd_print_layer(int type, int32_t layer);

// The first label "#%ld" from number `first` on that no track of the working store carries,
// into buffer; returns its number.
long pcmd_new_net_label(char* buffer, size_t capacity, long first);

// Carries net labels along the connections of the working store: passes over the store while
// one changed something and the quit flag is clear. A track without a label takes the label of
// a track or plane at one of its ends, a labelled track gives its label to unlabelled ones at
// its ends; an unlabelled plane takes the label of the first track ending on it (and passes
// label, voltage flag and voltage to its holes), a labelled one gives its label to the tracks
// ending on it; the tracks and planes tied to the same pad as a labelled track take its label.
// Two different labels meeting are a conflict: the quit flag is set, "\nVoltage conflict on "
// is shown with the element ("%c%ld") and its layer, and the run stops. At the end "%4ld new
// label%s.\n" is shown. Returns the number of labels given.
long pcmd_propagate_net_labels();

// The value editor. The prompt shows the current value when it is not negative ("\nCurrent %s
// : " and the value, "%ld" at scale 1, else in the display unit, then "\nNew %s %s : " with the
// unit text), else "\n%s %s : " (a scale above 0) or "\n%s : ". The answer must be one finite
// number ("\nIllegal value" otherwise) within the limits; for a length (scale above 1, board
// units per displayed inch) the limits are shown and compared in the display unit ("\nSorry,
// valid range is %lf to %lf"), the limits themselves as shown being accepted, and the answer
// is turned back into board units. The question is repeated until it is answered. Returns 1
// with *result the rounded value (within the limits), or 0 for an empty answer or ended input
// (*result unchanged).
int pcmd_edit_value(int32_t* result, int32_t lower, int32_t upper, const char* name, int32_t current, int32_t scale);
// The same value editor behind a prompt of the caller's own (shown as given).
int pcmd_edit_value_prompt(int32_t* result, int32_t lower, int32_t upper, const std::string& prompt, int32_t scale);
