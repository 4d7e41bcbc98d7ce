// Source libraries: registration, locking, file images and the names the LIBRARY menu shows.
#include "schematic/kernel/libsource.h"

#include <algorithm>

#include "base/lgn.h"
#include "graphics/gk.h"
#include "graphics/lists.h"
#include "platform/files.h"
#include "schematic/library/libcodec.h"
#include "schematic/library/libfiles.h"

namespace {

// The name lists of the LIBRARY menu over the page (NDC): 12 rows of 12 characters.
const float kNameListBox[4] = {0.30f, 0.12f, 0.50f, 0.56f};
// These match the 12 rows of 12 characters that lib_show_name_list passes to list_create.
constexpr int kNameRows = 12;
constexpr int kNameWidth = 12;

}  // namespace

LibImage* lib_library_image(Library* library, int k) {
    if (!library || k < 0 || k >= LIB_FILES || !library->present[k]) return nullptr;
    // Each file is loaded once and kept in images[k] until lib_close_library deletes it.
    if (library->images[k]) return library->images[k];
    LibImage* image = new LibImage;
    std::string error;
    // lib_load_image reports success as 1. On failure nothing is cached, so the next call tries to
    // load the file again.
    if (lib_load_image(library->file_names[k].c_str(), *image, &error) != 1) {
        delete image;
        return nullptr;
    }
    library->images[k] = image;
    return image;
}

void lib_close_library(Library* library) {
    if (!library) return;
    // Each pointer is nulled after the delete so that lib_library_image reloads the file on the
    // next use.
    for (LibImage*& image : library->images) {
        delete image;
        image = nullptr;
    }
}

int lib_add_source_library(LibPlace place, Library* reference, const std::string& name) {
    SchematicDatabase& db = sdb_state();
    Library* lib = sdb_find_source_library(name);
    if (!lib) {
        lib = sdb_new_source_library(name);
        if (!lib) return 0;
        // Each of the file names is resolved through the logical names, and the presence of each
        // file is checked once here.
        for (int k = 0; k < LIB_FILES; ++k) {
            char out[256];
            std::string file = lib_file_name(name, k);
            lgn_resolve(out, sizeof out, file.c_str(), 0);
            lib->file_names[k] = out;
            lib->present[k] = plat_exists(out);
        }
        LibImage* image = lib->present[LIB_LIB] ? lib_library_image(lib, LIB_LIB) : nullptr;
        LibFileHead head;
        // A new library is usable only when its ".lib" file exists and its head can be read;
        // otherwise it is freed and 0 is returned.
        if (!image || !lib_read_head(*image, head)) {
            sdb_free_library(lib);
            return 0;
        }
        lib->last_record[LIB_LIB] = head.end_record;
    } else if (lib == reference) {
        lib_set_locked(lib, false);
        return 1;
    }
    lib_set_locked(lib, false);
    // The checks on reference->next require the reference to be on a ring. Without a usable
    // reference, the library goes right after the list head.
    if (place == LIB_IN_FRONT_OF && reference && reference->next)
        ring_insert_before(lib, reference);
    else if (place == LIB_BEHIND && reference && reference->next)
        ring_insert_after(lib, reference);
    else
        ring_insert_after(lib, db.libraries);
    return 1;
}

bool lib_is_locked(const Library* library) { return library && (library->flags & LIB_FLAG_LOCKED); }

void lib_set_locked(Library* library, bool locked) {
    if (!library) return;
    if (locked)
        library->flags |= LIB_FLAG_LOCKED;
    else
        library->flags &= static_cast<uint8_t>(~LIB_FLAG_LOCKED);
}

Library* lib_unlocked_library(int n) {
    Library* found = nullptr;
    int i = 0;
    ring_for_each<Library>(sdb_state().libraries, [&](Library* l) {
        // Locked libraries are skipped without being counted, so n counts unlocked ones only.
        if (found || lib_is_locked(l)) return;
        if (i++ == n) found = l;
    });
    return found;
}

bool lib_library_type_names(Library* library, std::vector<std::string>* names) {
    names->clear();
    LibImage* image = lib_library_image(library, LIB_LIB);
    LibFileHead head;
    if (!image || !lib_read_head(*image, head)) return false;
    for (const LibIndexEntry& e : head.index)
        if (e.key != LIB_ROOT_TYPE) names->push_back(e.key);
    return true;
}

std::vector<std::string> lib_logical_library_names() { return lgn_library_names(); }

ListWindow* lib_show_name_list(std::vector<std::string>& names, std::vector<char*>& entries) {
    if (names.empty()) return nullptr;
    entries.clear();
    // The entries point into the strings held by names, so names must not be changed or destroyed
    // while the window exists.
    for (std::string& n : names) entries.push_back(n.data());
    ListWindow* list = list_create(kNameListBox[0], kNameListBox[1], kNameListBox[2], kNameListBox[3],
                                   static_cast<int>(entries.size()), kNameWidth, kNameRows, entries.data());
    if (!list) return nullptr;
    list->modal = 0;
    // Selecting the list changes the current transformation, so the one that was current is
    // selected again afterwards. Number 0 is used when none was current.
    if (gk_state().state >= GK_WS_ACTIVE) {
        KernelState& k = gk_state();
        int keep = k.current_transformation ? k.current_transformation->number : 0;
        list_select(list);
        gk_select_transformation(keep);
    }
    return list;
}

ListWindow* lib_list_library_types(int n, std::vector<std::string>& names, std::vector<char*>& entries) {
    Library* library = lib_unlocked_library(n);
    if (!library || !lib_library_type_names(library, &names)) return nullptr;
    return lib_show_name_list(names, entries);
}
