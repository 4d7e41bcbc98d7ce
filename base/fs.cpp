// File helpers: existence, safe copy and move.
#include "base/fs.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "base/mem.h"
#include "platform/ascii.h"
#include "platform/files.h"

int fs_file_exists(const char* name) {
    if (!name || !*name) return 0;
    // The lookup uses the lower-cased name.
    return plat_exists(ascii_lower_copy(name).c_str()) ? 1 : 0;
}

FsResult fs_copy_file(const char* source, const char* destination) {
    if (!source || !destination || !*source || !*destination) return FS_FAILED;
    int in = plat_open(source, PLAT_READ);
    if (in < 0) return FS_FAILED;
    // The copy goes to a new file that replaces the destination only when it is complete,
    // so a failed copy leaves an existing destination as it was.
    std::string target = plat_resolve_create(destination);
    std::string temp = plat_temp_name_beside(destination);
    // PLAT_EXCLUSIVE makes the open fail rather than reuse an existing file of the temporary name.
    int out = plat_open(temp.c_str(), PLAT_WRITE | PLAT_CREATE | PLAT_EXCLUSIVE);
    if (out < 0) {
        plat_close(in);
        return FS_FAILED;
    }
    // The buffer starts at 16384 bytes and is halved while allocation fails, down to 128 bytes; if
    // none can be had the copy fails.
    size_t size = 16384;
    char* buffer = nullptr;
    while (!buffer && size >= 128) {
        buffer = static_cast<char*>(mem_alloc(size));
        if (!buffer) size /= 2;
    }
    bool ok = buffer != nullptr;
    while (ok) {
        // A read of 0 ends the copy; a negative read or a short write fails it.
        long n = plat_read(in, buffer, size);
        if (n < 0) ok = false;
        if (n <= 0) break;
        if (plat_write(out, buffer, static_cast<size_t>(n)) != n) ok = false;
    }
    mem_dispose(buffer);
    plat_close(in);
    // A failing close of the output also fails the copy, before the rename is tried.
    if (plat_close(out) != 0) ok = false;
    if (ok && plat_rename(temp.c_str(), target.c_str()) != 0) ok = false;
    if (!ok) {
        // On any failure only the temporary file is removed; the destination is not touched.
        plat_remove(temp.c_str());
        return FS_FAILED;
    }
    return FS_DONE;
}

FsResult fs_move_file(const char* source, const char* destination) {
    if (!source || !destination || !*source || !*destination) return FS_FAILED;
    // When the rename fails the move falls back to copy and remove, for example across file
    // systems.
    if (plat_rename(source, destination) == 0) return FS_DONE;
    // The source goes only once its copy is complete.
    if (fs_copy_file(source, destination) != FS_DONE) return FS_FAILED;
    // FS_DONE is returned whatever the removal of the source reports.
    plat_remove(source);
    return FS_DONE;
}

bool fs_replaced_whole(const char* name) {
    // A port is never replaced whole.
    if (!name || !*name || plat_is_port_name(name)) return false;
    if (!fs_file_exists(name)) return true;
    std::error_code error;
    // The error_code form makes a failed query read as false instead of throwing.
    return std::filesystem::is_regular_file(plat_resolve(ascii_lower_copy(name).c_str()), error);
}

const std::string& fs_replace_begin(FsReplacement* r, const char* name) {
    r->target = ascii_lower_copy(name ? name : "");
    r->temp.clear();
    if (fs_replaced_whole(r->target.c_str())) r->temp = ascii_lower_copy(plat_temp_name_beside(r->target.c_str()));
    return r->temp.empty() ? r->target : r->temp;
}

const std::string& fs_replace_in_place(FsReplacement* r) {
    if (!r->temp.empty()) {
        plat_remove(r->temp.c_str());
        r->temp.clear();
    }
    return r->target;
}

int fs_replace_end(FsReplacement* r, bool whole) {
    // Without a temporary file nothing is renamed; the result only reports whether the write was
    // whole.
    if (r->temp.empty()) return whole ? 1 : 0;
    int result = whole ? 1 : 0;
    if (whole && plat_rename(r->temp.c_str(), r->target.c_str()) != 0) result = -1;
    // The temporary file is removed when the write was not whole or the rename failed.
    if (result != 1) plat_remove(r->temp.c_str());
    r->temp.clear();
    return result;
}

FsAppendMark fs_append_mark(const char* name) {
    FsAppendMark mark;
    mark.regular = fs_replaced_whole(name);
    // The length comes from plat_file_size; fs_append_undo removes the file when that length is
    // negative.
    if (mark.regular) mark.size = plat_file_size(name);
    return mark;
}

void fs_append_undo(const FsAppendMark& mark, const char* name) {
    if (!mark.regular) return;
    if (mark.size >= 0)
        plat_set_file_size(name, mark.size);
    else
        plat_remove(name);
}
