// Page drawing: the sheet format's frame and title block, the snap grid, the page's texts and
// polylines, drawn into retained segments of the page view.
//
// Segments: the frame of a format is kept in the format record (SheetFormat::segment); the
// page's texts and polylines share one page segment. A segment number 0 means not drawn.
#pragma once

#include <cstdint>

struct Page;
struct Text;
struct Polyline;

struct SchDrawState {
    int16_t page_segment;     // the page's texts and polylines
    const Page* drawn_page;   // the page the segments show
    int16_t view;             // the transformation pages are drawn through (0: the page view;
                              // a page dump draws through its picture's own)
};
SchDrawState& sch_draw_state();
void sch_draw_reset();

// Draws a page: the format's page border, grid frame (dotted), snap grid, texts (title-block
// fields filled in: "*#*DATE*#*" today's date, "*#*NAME*#*" the page name, "*#*DESIGN*#*"
// the design name; page-numbered ones left out) and polylines (with dump set, those flagged
// SCH_LINE_NOT_DUMPED are left out, the border, frame and grid are not drawn, and the
// title-block texts only with texts set); then, unless dumping, the page's page-numbered texts
// (pages.h) with the frame (a dump draws them itself); then, unless dumping or without texts,
// the page's other texts and its polylines. The format's area blocks are closed in the routing
// grid map afterwards. Parts and connections are drawn apart (partdraw.h, conndraw.h).
void sch_redraw_page(const Page* page, int dump, int texts);

// Selects the transformation pages are drawn through (the page view, or the picture of a page
// dump) and returns the one selected before, which sch_end_page_drawing selects again: parts
// and connections are drawn from commands that may have another view selected (the answer
// field after a question), and are drawn where the page shows them all the same.
int sch_begin_page_drawing();
void sch_end_page_drawing(int previous);

// Draws a text record (page point) at its height, width, spacing and orientation, moved by
// (drow, dcolumn); string overrides the record's text when not null.
void sch_draw_text(const Text* text, double drow, double dcolumn, const char* string = nullptr);
// Draws a polyline record (page points) with its line type and width.
void sch_draw_polyline(const Polyline* polyline);

// The text a format text shows on a page: title-block fields filled in, others as stored.
const char* sch_format_text_shown(const Text* text, const Page* page, char* out, int cap);

// Deletes the graphics segments of the page: its texts and polylines, its parts and its
// connections, and with format set the frame segment of its format too.
void sch_erase_page_segments(const Page* page, int format);
// Deletes segment n when it exists.
void sch_clear_segment(int16_t& n);
