// Picture-file reader: the items of a "GKSM" picture file, field by field.
//
// A picture file is a text file of records of at most 80 columns. A record that begins
// with "GKSM" and an item number starts an item; its fields follow on the same record and
// on the continuation records after it, up to the next record that begins with "GKSM".
// Records beginning with "GKSM" but no number (the header, a plot title) belong to no item.
// Line ends may be LF, CR LF or a lone CR; records may be trimmed of trailing blanks.
//
// Every read is checked against what the item still holds: a field that is missing or not
// a number makes the read fail, and a count is accepted only when the rest of the file can
// hold that many fields. Readers drop an item whose reads fail and go on with the next.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/files.h"

constexpr int PFR_RECORD_CAP = 1024;   // longer lines are cut (a picture record has 80)
constexpr int PFR_TEXT_MAX = 80;       // the longest text of item 13

struct PictureReader {
    PlatStream* stream;
    long long size;            // bytes of the file
    long long consumed;        // bytes taken from the stream so far
    char record[PFR_RECORD_CAP];
    int length;                // characters in record
    int column;                // 0-based position of the next unread character
    int32_t record_number;     // 1-based number of the record in the buffer
    int32_t item;              // number of the current item, -1 before the first
    bool have_record;          // record holds a line
    bool in_item;              // the rest of record belongs to the current item
    bool eof;
    int pushed_back;           // a byte read ahead behind a lone CR, or -1
};

// Opens a picture file (read as bytes). 1, or 0 when it cannot be opened.
int pfr_open(PictureReader* r, const char* name);
// Closes the file; the reader may be opened again.
void pfr_close(PictureReader* r);

// Skips what is left of the current item and any records that belong to no item, and
// reads the next item number. 1, or 0 at the end of the file.
int pfr_next_item(PictureReader* r, int32_t* item);

// The next field of the current item as an integer / a real. 1, or 0 when the item has no
// further field or the field is not such a number (the field is then left unread).
int pfr_integer(PictureReader* r, int32_t* value);
int pfr_real(PictureReader* r, double* value);
// The next field as a word (up to the next blank), at most cap - 1 characters kept.
int pfr_word(PictureReader* r, char* out, size_t cap);

// The string of a text item after its length field: a blank, then length characters on
// the same record, or from column 1 of the next record when the string did not fit behind
// the blank. 1, or 0 when the length is outside 0..PFR_TEXT_MAX or the record holds fewer
// characters than the length claims. out must hold length + 1 bytes.
int pfr_text(PictureReader* r, int32_t length, char* out, size_t cap);

// 1 when count units of fields_per_unit numbers each can still be in the file (a field
// takes at least a separator and a digit); 0 for a negative or impossible count.
int pfr_count_fits(const PictureReader* r, int32_t count, int fields_per_unit);

// Reads count x y pairs into xy (2 x count floats). 1, or 0 when the count does not fit
// the file or a pair is missing.
int pfr_points(PictureReader* r, int32_t count, float* xy);
