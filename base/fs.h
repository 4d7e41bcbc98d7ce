// File helpers over the platform's files: existence under the lower-cased name, and copies
// and moves that never lose the old file or the source on a failure.
#pragma once

// 1 when the (lower-cased) name exists, 0 otherwise or for an empty name.
int fs_file_exists(const char* name);
// Byte-for-byte copy. -1 on success, 1 on failure (a partial destination is removed).
int fs_copy_file(const char* source, const char* destination);
// Rename, or copy then delete the source once the copy succeeded. -1 success, 1 failure.
int fs_move_file(const char* source, const char* destination);
