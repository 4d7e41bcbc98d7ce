// The simulator's result file <design>.sir: transitions written as the run makes them, the
// header written at the phases of the run, and older records read back for the cause
// walks of the timing. Formats: simulation/common/result_codec.h.
//
// Writes of consecutive records are gathered and written together. The cause walks of the
// timing read records back: the history of every record written (what reading it from the
// file gives: the text form reads back its printed precision) is kept in memory for the
// last records, up to SIM_HISTORY_RECORDS with race calculations on, so that no walk reads
// a record from the file while it is among those; beyond them, and in a run with race
// calculations off (whose walks are rare), the file is read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "simulation/common/result_codec.h"
#include "simulation/simulator/sim_run.h"

// Creates <design>.sir of the run's design (an existing file is emptied) in the form given,
// writes the header records blank (5 in the text form, 1 in the binary form) and sets the
// record counter to their number; installs the result hooks of the run. Fatal
// "\nTVK614  Can not create %s.sir" when the file cannot be created. Written records reach
// the file at the latest when the program ends, a fatal end included.
void sim_result_create(ResForm form);
// The form of the open result file.
ResForm sim_result_form();

// Writes the header of the form in use with the run's counts; with status 1 or 2 the text
// form first writes the trailer after the last transition record.
void elem_write_result_header(ResStatus status);
// Reads result record `number` back from the file (or from the records not yet written
// out); false when it is no transition record the run wrote.
bool elem_read_queue_record(int32_t number, QueueRecord* out);
// The history of result record `number`: from memory while it is among the records kept,
// otherwise from the file. False when it is no transition record the run wrote.
bool sim_result_history(int32_t number, ResultHistory* out);

// The records whose history a run may keep in memory: 4 194 304 records of 20 bytes
// (80 MiB) with race calculations on, 4 096 with them off. The ring begins with
// SIM_HISTORY_FIRST_RECORDS (1.25 MiB; fewer when the limit is lower) when a cause chain is
// first cut or a record first read (until then no walk can read one back), filled from the
// file with the records it would hold had it been kept from the first record;
// the first walk that asks for a record older than it holds, yet within the limit, widens it
// (four times at least, to hold that record) and reads the older records now in reach back
// from the file in one pass, so that such reads happen a few times a run, not per walk.
constexpr size_t SIM_HISTORY_RECORDS = size_t{1} << 22;
constexpr size_t SIM_HISTORY_RECORDS_RACES_OFF = size_t{1} << 12;
constexpr size_t SIM_HISTORY_FIRST_RECORDS = size_t{1} << 16;
// Keeps at most `records` (rounded up to a power of two, one at the least) for the next
// result file created, whatever the run's switches (tests).
void sim_result_limit_history(size_t records);
// Writes what is pending and closes the file; the hooks are removed.
void sim_result_close();

// Records that reading back had to take from the file one by one (for tests and benchmarks).
int64_t sim_result_file_reads();
// The times the history was widened and refilled from the file, and the records it holds
// now (for tests and benchmarks).
int64_t sim_result_history_refills();
size_t sim_result_history_size();
