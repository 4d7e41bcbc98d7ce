// File helpers over the platform's files: existence under the lower-cased name, and copies
// and moves that never lose the old file or the source on a failure.
#pragma once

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
