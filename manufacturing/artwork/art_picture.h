// The artwork program's picture-file writer: plots written in the suite's item format with
// a scale of their own and the artwork items (500 picture header, 301 arcs, 400-402 pad
// flashes, 403 filled polygons).
//
// Records hold at most 80 columns and end with a line feed. Every item begins a record with
// "GKSM" and its number; fields follow with a leading blank; a field that would pass column
// 80 starts the next record, which then does not begin with "GKSM". Reals are " %7.5f".
//
// Coordinates: a board point (x, y) seen from the non-component side (side 7) first becomes
// (board width - x, y); then x' = (x + shift x) x scale, y' = (y + shift y) x scale. The
// scale is set by the picture header: 1 / max(plot width, plot height).
//
// The file is collected in memory and written at apf_close by replacing the old file, so a
// plot is either complete or not there.
#pragma once

#include <cstdint>
#include <string>

struct ArtPicture {
    bool open = false;
    std::string name;          // the file name (lower-cased)
    std::string data;          // the records written so far
    std::string pending;       // the record being built
    double scale = 0.0;
    double shift_x = 0.0;
    double shift_y = 0.0;
    int32_t board_width = 0;
    double line_width = -1.0;  // current line width in board units; below 0: none yet
    bool text_set = false;
    double text_size = 0.0;
    int text_direction = 0;
    bool text_mirror = false;
    int segment = 0;           // the last group number given
};

// The picture being written (one at a time).
ArtPicture& apf_picture();
void apf_reset_for_tests();

// Opens the design name with the extension (lower-cased) as the picture; unless plain is
// set, writes the title record. A file that cannot be created shows "\nCan't open %s" with
// the name and returns false: the plot is skipped.
bool apf_open(const char* design, const char* extension, const char* title, bool plain);
// Item 500: "GKSM 500 " and the format text, the plot width and height in millimetres
// (" %4.2f", art_mm_value with 2 decimals) and the normalised width and height. Sets the
// scale to 1 / max(width, height); both must be above 0.
void apf_write_header(int32_t width, int32_t height, const char* format);
// Item 0 and the last record; writes the file (replacing the old one). False when the file
// could not be written ("\nCan't open %s" is shown).
bool apf_close();
// Writes the collected records without item 0 (the coordinate files that end without it).
bool apf_close_plain();
// Drops the picture without writing it.
void apf_abandon();

// Appends a field to the pending record, writing the record first when the field would
// make it longer than 80 columns. apf_flush_record writes the pending record.
void apf_append(const char* text);
void apf_flush_record();
// Writes the pending record and starts item n ("GKSM %d").
void apf_begin_item(int n);

void apf_write_real(double value);
void apf_write_point(double x, double y, int side);

// Item 23 unless the width equals the current one; 0 means 14.
void apf_set_line_width(double width);
// Items 34 (and 32 when the size changed) unless size, direction (0-3 quarter turns) and
// mirror are all unchanged.
void apf_set_text(double size, int direction, bool mirror);
// Item 13: the point, " %d " with the text's length, the text (cut to 80 characters; a
// line end in it becomes the character 127).
void apf_write_text(double x, double y, int side, const char* text);
// Item 30 "0 2".
void apf_write_text_font();
// Item 22.
void apf_write_linetype(int type);
// Item 81 with the next group number; item 82.
void apf_begin_segment();
void apf_end_segment();

enum ApfPolygonKind : int {
    APF_POLYLINE = 0,      // item 11
    APF_FILLED_BOX = 1,    // item 14
    APF_FILLED_POLYGON = 2 // item 403
};
// Points 0..n of xs, ys; a point equal to its predecessor is dropped first. Nothing is
// written when no two points remain.
void apf_write_polygon(int kind, int n, const double* xs, const double* ys, int side);
// Item 11 with two points.
void apf_write_line(double x1, double y1, double x2, double y2, int side);
// Item 301: centre, radius, start and end angle (degrees in, radians x 0.0174532 out), drawn
// counter-clockwise from start to end. Seen from side 7 the arc is mirrored.
void apf_write_arc(double cx, double cy, int side, double radius, double start, double end);

enum ApfFlashKind : int {
    APF_RING = 0,      // item 400 around radius size1, as wide as the current line width
    APF_ROUND = 1,     // item 400: outer radius size1, inner radius size2
    APF_RECT = 2,      // item 401: x size, y size, hole radius size2
    APF_DISC = 3,      // item 402: radius size1
};
void apf_write_flash(int kind, double x, double y, int side, double size1, double size2,
                     double x_size, double y_size);
