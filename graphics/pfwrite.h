// Picture-file writer: the operations of the "MO" workstation and the items the kernel
// writes itself while a picture file is open.
//
// The file is a sequential record file of 80 columns. Its first record is the header
// "GKSM TALVEK-GKS 3.2 " and the date-time text; every item starts a record of its own with
// "GKSM" and " %ld" of the item number; integers follow as " %ld", reals as " %1.6f" of the
// value rounded to single precision. A field that would pass column 80 starts the next
// record (which then begins with its blank). Coordinates are NDC of the picture.
#pragma once

#include <cstdint>

struct RecordFile;
struct WorkstationDescription;
struct Segment;
struct SegmentLists;
struct FillPrimitive;
struct GkOpenArgs;

constexpr int PF_RECORD = 80;
constexpr int PF_TEXT_MAX = 80;

// Opens the record file as the kernel's picture file, writes the header and the viewport
// 0 0 1 1 of the current workstation. 1, or 0 when the file cannot be opened (nothing is
// written, the kernel keeps no picture file).
int pf_open(RecordFile* file);
// Item 0, the last record; closes and frees the file. The kernel has no picture file after.
void pf_close();
// True unless a record of the picture file closed last could not be written (the record
// file logged CXE006): the caller of the close then says the picture was not written.
bool pf_last_picture_whole();
// Sets the workstation viewport (box xmin, ymin, xmax, ymax) and its scales, writes item 72
// while a picture file is open, and applies the clipping (item 61).
void pf_write_viewport(WorkstationDescription* ws, const float* box);
// Writes the pending record and starts item n.
void pf_begin_item(int32_t n);

// Writes the pending record and puts text, as given, into the next one (cut at 80 columns).
// The record stays open: the next item starts a record of its own. Programs add their own
// records with it, such as the picture header item 500 behind the file's header.
void pf_write_record(const char* text);

// The slot writers of the "MO" workstation.
void pf_write_polyline(int count, const float* xy);          // count: coordinates (2 x points)
void pf_write_fill_box(float x1, float y1, float x2, float y2);
void pf_write_linetype(int type);
void pf_write_linewidth(double width);
void pf_write_text_font(int precision);
void pf_write_create_segment(Segment* segment, int n);
void pf_write_close_segment();
void pf_write_rename_segment(int old_n, int new_n);
void pf_write_delete_segment(Segment* segment, int n);
void pf_write_segment_transformation(Segment* segment, double dx, double dy);
void pf_write_visibility(Segment* segment, int visible);
void pf_write_highlighting(Segment* segment, int on);
void pf_write_clear();
// Fills reach the picture as filled shapes the readers draw: a polygon as item 14 with its
// points, a circle as item 402 (centre and radius). Holes are not written.
void pf_write_fill_circle(SegmentLists* lists, FillPrimitive* fill);
void pf_write_fill_area(SegmentLists* lists, FillPrimitive* fill);

// Items the kernel writes itself.
// Item 13 at an NDC position: the string without trailing blanks and at most 80 characters
// (a line end in it is written as the character 127, so the record stays whole).
void pf_write_text(double x, double y, const char* text);
// Items 34 and 32 for a requested text size under the current transformation.
void pf_write_char_vectors(double height, double width_factor, int angle);
void pf_write_spacing(double spacing);
void pf_write_text_size(double height, double width_factor, double spacing, int angle);
// Item 61: box xmin, ymin, xmax, ymax (NDC), written in the order xmin xmax ymin ymax.
// Clipping off writes 0 1 0 1 as reals from the clipping indicator (applied 0) and as the
// literal " 0 1 0 1" from applying the clipping (applied 1).
void pf_write_clip(const float* box, int clipping_on, int applied);

// Installs the writers into the "MO" description and the kernel's picture hooks.
void pf_install_hooks();
