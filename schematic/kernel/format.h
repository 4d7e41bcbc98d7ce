// Sheet formats: the frame, title block and grid size of a page, read from the format
// specification file "<program>.frm" of the installation.
//
// The file is a list of 80-column records: record 1 holds "FORMAT SPECIFICATION" at column
// 50, record 2 is a comment, then one directory record per format up to a record that begins
// with '%':
//     name  content-record[*]  [page-numbered-section-record]
// ('*', or any non-blank character right behind the number, marks the format to use first).
// A format's content begins at its content record with a header record; its data follow in
// the design library's field form (schematic/library/libcodec.h) up to the next record that
// begins with '%': a version tag "#n" (absent: 6), two integers, from version 11 the
// reference field width (else 10), the y margin and the two x margins, grid rows R, grid
// columns C, row step, band width B, the texts, polylines ending with a point count 0, and
// the area count m with 4m integers (first row, first column, last row, last column of each
// block routing may not use). A page-numbered section is a header record, a comment record,
// then a version tag, a text count and texts whose strings begin with a "%4d" number field.
//
// The whole file is read at start-up and kept in memory; a format's content is taken from it
// when the format is first used. Contents are checked before they are used: a format whose
// data do not parse, or whose R, C or B is not positive, whose reference width lies outside
// 1..255 or whose page-numbered text lacks its number field, is refused and changes nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/ring.h"
#include "schematic/library/libfiles.h"

struct Page;

// Text flag of a page-numbered text (its string without the number field, the number in
// Text::number).
constexpr uint8_t SCH_TEXT_PAGE_NUMBERED = 0x40;
// Polyline line-type bit of format lines that page dumps leave out.
constexpr uint8_t SCH_LINE_NOT_DUMPED = 8;
// Largest grid row and column counts a format may give.
constexpr int SCH_GRID_MAX = 9999;

struct SheetFormat : RingNode {
    std::string name;
    int16_t numbers[2];         // carried
    int16_t reference_width;    // characters of a page-reference text field
    float margin_y;             // added above the rows
    float margin_x1, margin_x2; // added left and right of the columns
    int16_t rows, columns;      // R and C
    int16_t row_step;
    int16_t band_width;         // B
    int16_t segment;            // graphics segment of the frame (0: not drawn)
    RingNode* texts;            // Text: the title block and the page-numbered texts
    RingNode* polylines;        // Polyline
    std::vector<int16_t> areas; // 4 values per block: first row, first column, last row, last column
    int32_t content_record;     // record of the content in the file; 0 once read
    int32_t section_record;     // record of the page-numbered section (0: none)
};

enum SchFormatLoad : int {
    SCH_FORMAT_LOADED = 1,
    SCH_FORMAT_MISSING = 0,     // "\nTVK028 Can't open %s\n"
    SCH_FORMAT_BAD = -1,        // "\nBad format specification file.\n"
};

struct SchFormatState {
    LibImage file;              // the format specification file, as read at start-up
    RingNode* page_names;       // NameCell: names of the page-numbered texts, each once
    SheetFormat* current;
};
SchFormatState& sch_format_state();

// Reads the format specification file (the name as it is opened, already translated), makes
// one format per directory record on the database's formats list, reads the page-numbered
// sections and the content of the format to use first, which becomes current. The messages of
// a missing or bad file are printed on the console; a bad file leaves no formats, and so does
// running out of memory, which ends the load as a bad file.
int sch_load_formats(const char* file_name);

// Reads a format's content when it is not read yet. 1 when the content is there; 0 when it
// cannot be read or is refused (error says why), and the format is left as it was.
int sch_read_format(SheetFormat* format, std::string* error = nullptr);

// The format of that name on the formats list, or null.
SheetFormat* sch_find_format(const std::string& name);

// Frees every format, the page-numbered names and the file image.
void sch_free_formats();

// The format hooks of the drawing database: format names for the writer, reference widths
// for page-reference texts.
void sch_install_format_hooks();

// The page's number among the pages of its level (1 for the first), 0 when it has no level.
int sch_page_number(const Page* page);
