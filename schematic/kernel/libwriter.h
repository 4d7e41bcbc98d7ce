// Design library writer: saves the drawing database as the nine files of a design
// library.
//
// Writing runs in three steps: produce (collect the types and decide which files are
// needed), write records (the entries of ".mac", ".pin", ".sch", ".sym" and the copies of
// ".par", ".pcs", ".cif" entries), finish (".par" component entries, the ".spc" and ".lib"
// files, the heads and indexes, then the files go to disk). The files are written under a
// temporary base name "~sch<instance>_<n>" for which none of the nine files existed, and
// each is then renamed over the design's file of the same extension. The writer removes
// only files it created itself; the first failure stops the save with a message (no
// " (OK)"), and a rename failure leaves the remaining temporary files in place. The types
// take their new keys, record numbers and library only when every file is in place: after
// a failure the database is as it was (apart from the pages without content, which are
// dropped), so the design can be saved again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "schematic/kernel/libsource.h"
#include "schematic/kernel/sdb.h"

struct LibImage;

struct LibWriterState {
    std::vector<CompType*> types;        // sorted by name after produce
    bool needed[9];
    std::vector<Component*> valued;      // components with parameter values, in type order
    std::string instance = "1";
    std::string banner;
    std::string stamp;                   // date-time of writing
    bool produced = false;
    bool written = false;
    bool failed = false;
    std::string temp_base;
    std::string created[9];              // temporary files made by this save
    std::string renamed[9];              // design files that were replaced
    struct Built;                        // the files being assembled
    Built* built = nullptr;
};

LibWriterState& lib_writer_state();
// Forgets a save in progress: the files being assembled and the state (done at the start
// of every save, and by tests).
void lib_writer_clear();

// A save runs in three stages.
// Producing: takes the stamp, makes the "~design" library and the root type, gathers the
// types in use (sorted by key) and the components that carry values, and decides which of
// the nine files the save needs. instance: the program's instance number; banner: program
// name and version. 1 when produced; 0 when memory ran out (the save is then abandoned).
int lib_writer_produce(const char* instance, const char* banner);
// Writing the records: gives every type its id and writes or copies its entries into the
// files being assembled. 1, or 0 when nothing was produced or the save failed (the save is
// then abandoned).
int lib_writer_write_records();
// Finishing: assembles and writes the files and renames them to the design's names.
// 1 on success (" (OK)" shown), 0 after a failure (message reported).
int lib_writer_finish(const char* design_name);
// The three stages in order; 0 at once for a refused design name.
int lib_write_design_library(const char* design_name, const char* instance, const char* banner);

// Source libraries (lib_add_source_library, lib_library_image) are in libsource.h.
