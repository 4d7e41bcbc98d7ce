// The simulator's result file <design>.sir: transitions written as the run makes them, the
// header written at the phases of the run, and older records read back for the cause
// walks of the timing. Formats: simulation/common/result_codec.h.
//
// Writes of consecutive records are gathered and written together; a read-back is served
// from those, from a cache of decoded records, or from the file, and gives the same record
// each way (the record as the file holds it, so a text run reads back its printed
// precision). The cache is direct-mapped on the record number and holds 64 x the queue
// length of the run (at least 1024) records, so its memory is bounded by the queue length.
// A cause walk reads its chain back to the chain's first transition, so with correlation
// on, a chain deeper than the queue length costs a read per record beyond it; the queue
// length is what trades memory for those reads. Without chip design, elements outside
// every loop of the network need no such walk (nbld_find_loops), and the covariance of two
// of their transitions comes from the sum kept for their causes (tim_transition_covariance),
// so only chains through loops are read back.
#pragma once

#include <cstdint>

#include "simulation/common/result_codec.h"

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
// Reads result record `number` back; false when it is no transition record the run wrote.
bool elem_read_queue_record(int32_t number, QueueRecord* out);
// Writes what is pending and closes the file; the hooks are removed.
void sim_result_close();

// Records that reading back had to take from the file (for tests and benchmarks).
int64_t sim_result_file_reads();
