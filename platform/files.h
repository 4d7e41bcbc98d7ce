// DOS-style file names and file handles on POSIX.
//
// Every file the suite touches goes through here. A DOS name becomes a POSIX path:
// '\' turns into '/', a drive letter "X:" maps to the directory in $CAE_DRIVE_X (or is
// dropped), and a leading "/korvin/" names the installation root (plat_install_root).
// Each path component is looked up as DOS found it: an exact match first, else a
// case-insensitive match. A file created where a case variant exists reuses that variant.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The installation root: the leading part, up to and including the component "korvin",
// of the first PATH entry that holds a directory component named "korvin" (compared
// without regard to case). Empty when PATH has none.
std::string plat_install_root();

// The POSIX path of a DOS name, without looking at the disk (separators, drive, korvin).
std::string plat_posix_name(const char* dos_name);

// The POSIX path of an existing file or directory found by DOS rules. When a component
// is found nowhere, the components before it come resolved and the rest as given.
std::string plat_resolve(const char* dos_name);

// The POSIX path under which a new file of this name is created: an existing case
// variant of the file (or of any directory on the way) is reused.
std::string plat_resolve_create(const char* dos_name);

// True when the name is one of the port device names "COM1", "COM2", "LPT1"-"LPT4",
// "PAR1"-"PAR4" as a whole (case-insensitive, an optional trailing ':' allowed).
// "COM1X.pcb" is a file.
bool plat_is_port_name(const char* dos_name);

// ---- File handles -------------------------------------------------------------------

enum PlatOpenFlags : unsigned {
    PLAT_READ = 1u,
    PLAT_WRITE = 2u,
    PLAT_CREATE = 4u,      // create when missing
    PLAT_TRUNCATE = 8u,    // empty an existing file
    PLAT_APPEND = 16u,     // every write goes to the end
    PLAT_EXCLUSIVE = 32u,  // with PLAT_CREATE: fail when the file exists
};

// Opens a file by DOS name; returns a handle >= 0 or -1. Created files get owner
// read-write and read for others.
int plat_open(const char* dos_name, unsigned flags);
// Reads up to count bytes; returns the count read, 0 at end of file, -1 on error.
long plat_read(int handle, void* buf, size_t count);
// Writes count bytes (retrying short writes); returns the count written, -1 on error.
long plat_write(int handle, const void* buf, size_t count);
// Write-failure injection for tests, as mem_fail_after is for allocations: the n-th
// plat_write call from now (n >= 1) fails as on a full disk (half of the bytes go out, then
// the call returns the short count, or -1 with nothing written; errno ENOSPC). Later calls
// are served again; n = 0 cancels. Every file write of the suite comes through plat_write,
// streams and whole-file replacement included. A program reads the environment variable
// CAE_WRITE_FAIL_AFTER (a count) the same way at its first write, and notes on stderr
// "injected write failure" when that write comes. The call also restarts
// the count of plat_write_calls.
void plat_write_fail_after(int64_t n);
// True while the failure set by plat_write_fail_after has not happened yet.
bool plat_write_failure_pending();
// plat_write calls made since the last plat_write_fail_after (so a sweep learns how many
// writes an operation makes).
int64_t plat_write_calls();
// Seeks from the start (whence 0), the current position (1) or the end (2); returns the
// new offset or -1.
long long plat_seek(int handle, long long offset, int whence);
// Closes a handle; returns 0 on success, -1 on failure.
int plat_close(int handle);
// True when the handle is a character device (a terminal, a port).
bool plat_is_char_device(int handle);
// Makes the data of a handle durable (fsync); returns 0 or -1.
int plat_sync(int handle);

// ---- Whole files and directories -----------------------------------------------------

bool plat_exists(const char* dos_name);
bool plat_is_directory(const char* dos_name);
// Size in bytes, -1 when the file is missing.
long long plat_file_size(const char* dos_name);
// Modification time as a DOS packed date (high word) and time (low word); 0 when missing.
uint32_t plat_file_dos_stamp(const char* dos_name);
// True when the file exists and its owner may not write it: the read-only attribute of a
// DOS file, which a program that honours it does not delete or overwrite (POSIX would let
// the directory's owner delete it all the same).
bool plat_is_read_only(const char* dos_name);
// Cuts a file back to (or extends it with zeros to) size bytes; returns 0 or -1.
int plat_set_file_size(const char* dos_name, long long size);
// Returns 0 on success, -1 on failure.
int plat_remove(const char* dos_name);
// Renames over an existing target atomically; returns 0 on success, -1 on failure.
int plat_rename(const char* from_dos_name, const char* to_dos_name);
int plat_make_directory(const char* dos_name);

// Names of the entries of a directory that match a DOS wildcard pattern ("*.pcb",
// "DEF?.TMP"; case-insensitive), sorted. The pattern may carry a directory part.
std::vector<std::string> plat_find_files(const char* dos_pattern);

// Reads a whole file into bytes. Returns 0, or -1 when it cannot be opened or read (bytes
// then empty).
int plat_read_file(const char* dos_name, std::string& bytes);

// Writes a whole file by replacement: the bytes go to a new file beside the target,
// which is then renamed over the target. Nothing is lost when any step fails.
// Returns 0 on success, -1 on failure.
int plat_replace_file(const char* dos_name, const void* bytes, size_t count);

// A name for a new file beside dos_name that does not exist yet (for replace-by-rename).
std::string plat_temp_name_beside(const char* dos_name);

// ---- Text streams (line-oriented reading, as the configuration readers use) ----------

struct PlatStream;
// How a stream is opened. Writing never converts line ends.
enum PlatStreamMode : int {
    PLAT_STREAM_READ,         // text: CR LF comes back as LF
    PLAT_STREAM_READ_BYTES,   // bytes as they are
    PLAT_STREAM_WRITE,        // created or emptied
    PLAT_STREAM_APPEND,       // created when missing; writes go to the end
};
// Opens a stream by DOS name; null on failure (also for a mode outside the enumeration).
PlatStream* plat_stream_open(const char* dos_name, PlatStreamMode mode);
// Next byte (0..255) or -1 at end of file.
int plat_stream_getc(PlatStream* s);
// Reads a line including its line feed (if any) into buf, at most cap - 1 bytes and a
// NUL; a longer line is delivered in pieces. Returns false at end of file.
bool plat_stream_gets(char* buf, size_t cap, PlatStream* s);
// Reads one whole line of any length into line, without its line end: LF, CR LF or a CR
// alone; a last line without a line end counts too. Returns false at end of file.
bool plat_stream_getline(PlatStream* s, std::string& line);
// Writes bytes; returns false on a short write.
bool plat_stream_write(PlatStream* s, const void* bytes, size_t count);
// Byte offset in the file (CR LF counts two bytes), for a later plat_stream_seek.
long long plat_stream_tell(PlatStream* s);
bool plat_stream_seek(PlatStream* s, long long offset);
// Returns 0 on success, -1 when the final write or the close failed.
int plat_stream_close(PlatStream* s);
