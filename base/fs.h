// File helpers over the platform's files: existence under the lower-cased name, and copies
// and moves that never lose the old file or the source on a failure.
#pragma once

#include <string>

// 1 when the (lower-cased) name exists, 0 otherwise or for an empty name.
int fs_file_exists(const char* name);
// The results of the copy and move, as the suite has always had them.
enum FsResult : int {
    FS_DONE = -1,
    FS_FAILED = 1,
};
// Byte-for-byte copy into a new file that then replaces the destination; on a failure the
// partial copy is removed and an existing destination stays as it was.
FsResult fs_copy_file(const char* source, const char* destination);
// Rename, or copy then delete the source once the copy succeeded.
FsResult fs_move_file(const char* source, const char* destination);

// ---- Files written anew beside the file they replace ---------------------------------
// A file that a program writes anew goes into a new file beside it, which takes the file's
// name only once complete: a write that fails leaves the old file (or no file) as it was.
// Only a missing or regular file is replaced so; a port, a device (a printer, /dev/full) or a
// named pipe is written directly, to whoever reads it. A record file is pointed at the new
// file with rf_write_beside (base/rfile.h).
struct FsReplacement {
    std::string target;  // the file asked for, lower-cased
    std::string temp;    // the new file beside it (lower-cased); empty: the target is written
};
// True when a file of this name would be written beside and renamed: a name that is not a
// port and is missing or a regular file. Only a regular file is looked at: opening a pipe
// would wait for its reader.
bool fs_replaced_whole(const char* name);
// Starts writing the file: returns the name to create and write, the new file beside the
// target when fs_replaced_whole, the target itself otherwise.
const std::string& fs_replace_begin(FsReplacement* r, const char* name);
// Gives up the new file beside the target (removing it) so that the target is written
// directly; returns the target.
const std::string& fs_replace_in_place(FsReplacement* r);
// Ends the writing: a new file written whole takes the target's name; one not whole, or one
// that cannot be renamed, is removed. Returns 1 when the target holds what was written whole,
// 0 when it was not written whole, -1 when it was but could not take the target's place.
int fs_replace_end(FsReplacement* r, bool whole);

// ---- Appends that can be taken back ---------------------------------------------------
// Where a file stood before an append: a regular file's length, or that it was missing. A
// port, a device or a named pipe cannot be put back and is left alone.
struct FsAppendMark {
    bool regular = false;  // missing or a regular file
    long long size = -1;   // its length; -1 when it was missing
};
FsAppendMark fs_append_mark(const char* name);
// Puts the file back as it stood at the mark after an append that failed: cut to its old
// length, or removed when it was not there.
void fs_append_undo(const FsAppendMark& mark, const char* name);
