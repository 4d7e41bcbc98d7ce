// List windows: a list of texts shown as a form, one entry per row, scrolled with a thumb
// when the list is longer than the rows, and picked with the locator.
//
// The list's form counts in character cells: one unit per character across and one per
// row down, so an entry of n characters occupies n units. Entries stay the caller's.
#pragma once

#include <cstdint>

struct Form;
struct FormField;

using ListCompare = int (*)(const char* a, const char* b);

struct ListWindow {
    float box[4];                    // x0, y0, x1, y1 (NDC)
    int16_t entry_width;             // characters reserved for one entry
    int16_t entry_count;
    int16_t rows_given;
    int16_t rows;                    // working copy: the given rows, no more than the entries
    int16_t shown_count;             // entries in the entry field
    char** entries;                  // the caller's texts
    uint8_t modal;                   // list_select reads picks itself until a choice
    int16_t colour_entry_box;        // 0
    int16_t colour_entry_text;       // 1
    int16_t colour_scroll_box;       // 0
    int16_t colour_thumb;            // 1
    int16_t colour_frame;            // 1
    Form* form;
    uint8_t disabled;                // call-backs ignore picks (result -1)
    int16_t first_shown;
    int16_t selected;                // -1 while nothing is selected
    float cell_width, cell_height;   // NDC
    float text_dx, text_dy;          // entry text offsets in the row (form units)
    // Layout kept for the call-backs.
    int16_t columns;                 // entry width, or the longest entry when longer
    FormField* entry_field;
    FormField* scroll_field;
    int16_t thumb_segment;
};

// A list of count entries (the array stays the caller's), modal, colours 0 1 0 1 1,
// nothing selected. Null when memory is exhausted.
ListWindow* list_create(double x0, double y0, double x1, double y1, int count, int entry_width,
                        int rows, char** entries);
// Makes and shows the list's form (frame mode 2, fill 0, the frame colour); a modal list
// then reads locator inputs until an entry is chosen (the index is left in selected; a
// cancelled locator leaves -1).
void list_select(ListWindow* list);
// How list_set_entries takes the new entries.
enum ListEntryChange : int {
    LIST_REFILL = 0,     // the texts are filled in again
    LIST_REDRAW = 1,     // changed in place and drawn again when shown
    LIST_APPEND = 2,     // the entries beyond those shown are added
};
// New entries (the count is the list's), taken as `change` says; a list that no longer fits
// its form is laid out afresh.
void list_set_entries(ListWindow* list, char** entries, ListEntryChange change);
// Sorts entries from first on (every step-th entry) with cmp, or the text comparison.
void list_sort(ListWindow* list, int first, int step, ListCompare cmp);
// Hides and deletes the form and frees the record; the entries stay the caller's.
void list_delete(ListWindow* list);
