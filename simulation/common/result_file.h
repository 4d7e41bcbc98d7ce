// Reading a result file (<design>.sir) by record number: the form is told from the first
// record, the header decoded, and any record read with one seek, however long the file.
// The result analysis reads results through it, and its ResRecordReader walks cause
// chains (probability.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "simulation/common/probability.h"
#include "simulation/common/result_codec.h"

struct ResultFile {
    int handle = -1;
    ResForm form = RES_FORM_TEXT;
    int stride = RES_TEXT_COLUMNS + 2;   // bytes from one record to the next
    int64_t records = 0;                 // whole records in the file
    std::string name;
};

// How opening went.
enum ResOpen : int {
    RES_OPENED = 0,
    RES_MISSING = 1,     // the file cannot be opened
    RES_EMPTY = 2,       // it holds no record
    RES_TRUNCATED = 3,   // a text file whose first record is not a whole 80-column record
};

// Opens the file read-only and tells its form: text when the first record begins
// "Simulation" (with CR LF, LF or a lone CR after each 80 columns), binary otherwise.
ResOpen res_file_open(ResultFile& f, const char* name);
void res_file_close(ResultFile& f);

// Reads the header records. False when they are missing or do not decode.
bool res_file_header(ResultFile& f, ResultHeader* h);
// Reads record n (1-based, header records included) as a transition record; RES_NOT_RECORD
// for a number outside the file, a header or trailer record, or one that does not decode.
ResDecode res_file_read(ResultFile& f, int32_t n, QueueRecord* out);
// The raw bytes of record n (80 columns, or 42 bytes); false outside the file.
bool res_file_read_raw(ResultFile& f, int32_t n, std::string* out);

// Reads records in order through a buffer of many records, for the passes that read a whole
// range of the file (one read per buffer instead of one seek and read per record).
struct ResultScan {
    ResultFile* file = nullptr;
    int32_t next = 0;            // the record read next
    int32_t last = 0;            // the last record of the range
    std::vector<char> buffer;
    int32_t buffered_first = 0;  // record number of the buffer's first record
    int32_t buffered = 0;        // whole records in the buffer
};
// Starts a scan of records first .. last (1-based, header records included).
void res_scan_start(ResultScan& s, ResultFile& f, int32_t first, int32_t last);
// Reads the next record of the range into *out and its number into *number; false at the end
// of the range or of the file. *how is as res_file_read gives it: RES_NOT_RECORD for a header
// or trailer record or one that does not decode (the caller passes over it).
bool res_scan_next(ResultScan& s, int32_t* number, QueueRecord* out, ResDecode* how);

// A reader over the open file for the cause walks: a record reads when it decoded (an
// overflowed one too; its unreadable fields are 0).
ResRecordReader res_file_reader(ResultFile& f);
