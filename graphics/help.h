// Help pages of the graphic programs: picture files in a help directory per program.
//
// The directory is the translation of the logical name "<program>_doc" (resolved once per
// program run); page k of a topic is the file "<directory><topic>.p<k>", lower-cased. The
// viewer draws a page into a transformation of the caller's screen and offers the pages and
// "<- QUIT ->" in a list window until the user picks "<- QUIT ->".
#pragma once

#include <cstddef>
#include <cstdint>

struct HelpState {
    char program[64];        // the program whose directory is remembered
    char directory[256];
    int16_t segment;         // one segment for every page, taken on first use
};
HelpState& help_state();
// Deletes the help segment and forgets the state (for tests).
void help_reset_for_tests();

// 0 when the transformation does not exist, else 1 once the user has left the help (or
// when its first page cannot be opened: "\nCan't open %s" is logged). clear_viewport: a
// transformation whose viewport is cleared before a page is drawn, or -1.
int help_show_pages(const char* program, const char* topic, int transformation, int clear_viewport);

// The page-by-page form of the viewer: page 1, 2, ... of a topic drawn one after the other
// into the transformation, each followed by the caller's question (more returns 1 for
// yes); it ends at a no or after the last page, and the page goes from the screen. 0 when
// the transformation does not exist, else 1 (also when page 1 cannot be opened: "\nCan't
// open %s" is logged).
int help_show_page_by_page(const char* program, const char* topic, int transformation, int clear_viewport,
                           int (*more)());

// The file name of page k of a topic.
void help_page_name(char* out, size_t cap, const char* program, const char* topic, int k);
// Draws a picture file into the current transformation, into the viewer's page segment (built
// invisible and shown afterwards, so that the holes of pads apply). 1, or 0 when the file
// cannot be opened.
int help_draw_page(const char* file);
