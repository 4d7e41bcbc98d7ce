// Fetching a saved design into the drawing database.
#include "schematic/kernel/fetch.h"

#include <cstdio>
#include <vector>

#include "base/text.h"
#include "graphics/gk.h"
#include "platform/ascii.h"
#include "platform/files.h"
#include "schematic/kernel/defaults.h"
#include "schematic/kernel/engine.h"
#include "schematic/kernel/format.h"
#include "schematic/kernel/libreader.h"
#include "schematic/kernel/libsource.h"
#include "schematic/kernel/pagedraw.h"
#include "schematic/kernel/pages.h"
#include "schematic/kernel/pagetexts.h"
#include "schematic/kernel/schprog.h"
#include "schematic/kernel/sdb.h"
#include "schematic/kernel/status.h"
#include "schematic/library/libcodec.h"
#include "schematic/library/libfiles.h"

namespace {

void report(const char* pattern, const std::string& name) {
    char text[300];
    std::snprintf(text, sizeof text, pattern, name.c_str());
    sdb_report(text);
}

// What a fetch changes before it reads the root, for a fetch that fails.
struct Saved {
    std::string design;
    int16_t state;
    SchWorkingDefaults defaults;
    Library* previous_design;
};

void restore(const Saved& s, Library*& registered, bool was_listed) {
    SchProgram& p = sch_program();
    text_copy(p.design, sizeof p.design, s.design.c_str());
    p.design_state = s.state;
    sch_defaults() = s.defaults;
    sdb_state().design_library = s.previous_design;
    if (!was_listed && registered) sdb_free_library(registered);
    registered = nullptr;
    sch_update_status_panel();
}

bool has_macro_key(const CompType* t) { return !t->keys[LIB_MAC].empty() && t->keys[LIB_MAC] != "#"; }

// Reads the macros of the types read so far (the list grows while it is walked) and gives the
// components of each macro type their level.
void read_macro_levels() {
    SchematicDatabase& db = sdb_state();
    for (RingNode* n = ring_first(db.types); n; n = ring_first(n)) {
        auto* t = static_cast<CompType*>(n);
        if (t == db.root_type || t->level || !has_macro_key(t)) continue;
        Level* level = lib_read_macro(t);
        if (!level) {
            t->keys[LIB_MAC] = "#";
            t->records[LIB_MAC] = 0;
            continue;
        }
        ring_for_each<ReferenceCell>(t->instances, [&](ReferenceCell* c) {
            auto* k = static_cast<Component*>(c->target);
            if (k->macro_level) return;
            k->macro_level = level;
            ++level->users;
        });
    }
}

// The special-data sets the design library keeps for its types: a save writes every set it
// holds, so a fetch that is saved again must hold them too.
void read_design_special_data(Library* design) {
    ring_for_each<CompType>(sdb_state().types, [&](CompType* t) {
        const std::string& key = t->keys[LIB_SPC];
        if (t->library == design && !key.empty() && key != "#") lib_find_special_data(key, design);
    });
}

}  // namespace

SchFetchResult sch_fetch_design(const std::string& answer) {
    SchematicDatabase& db = sdb_state();
    SchProgram& prog = sch_program();
    char base[96];
    text_strip_extension(base, sizeof base, answer.c_str());
    std::string name = ascii_upper_copy(base);
    if (name.empty() || !lib_field_ok(name)) {
        report("\n%s not found.", std::string(base) + ".lib");
        return SCH_FETCH_NOT_FOUND;
    }
    std::string lib_file = lib_file_name(name, LIB_LIB);
    if (!plat_exists(lib_file.c_str())) {
        report("\n%s not found.", lib_file);
        return SCH_FETCH_NOT_FOUND;
    }
    bool locked = lib_libraries_locked();
    bool was_listed = sdb_find_source_library(name) != nullptr;
    if (!lib_add_source_library(LIB_FIRST, nullptr, name)) {
        report("\n%s can't be opened.", name);
        return SCH_FETCH_CANT_OPEN;
    }
    Library* design = sdb_find_source_library(name);
    // A locked session takes its types from the source libraries first.
    if (locked && ring_count(db.libraries) > 1) ring_insert_before(design, db.libraries);
    Saved saved{prog.design, prog.design_state, sch_defaults(), db.design_library};
    bool has_root = false;
    CompType* root = lib_read_root_type(design, &has_root);
    if (!root) {
        // Without memory for the root type the memory manager has said why.
        if (!has_root) report("\n%s is not a design library.", name);
        restore(saved, design, was_listed);
        return has_root ? SCH_FETCH_NO_ROOT : SCH_FETCH_NOT_DESIGN;
    }
    db.design_library = design;
    std::string lower = ascii_lower_copy(name);
    text_copy(prog.design, sizeof prog.design, lower.c_str());
    sch_read_defaults((lower + ".nx").c_str());
    prog.design_state = locked ? SCH_DESIGN_MODIFIED : SCH_DESIGN_FETCHED;

    // The new root type takes the place of one an earlier save made.
    CompType* old_root = db.root_type;
    ring_insert_before(root, db.types);
    db.root_type = root;
    Level* level = lib_read_macro(root);
    if (!level) {
        db.root_type = old_root;
        sdb_free_component_type(root);
        restore(saved, design, was_listed);
        return SCH_FETCH_NO_ROOT;
    }
    if (old_root) sdb_free_component_type(old_root);
    read_macro_levels();
    read_design_special_data(design);
    if (locked) lib_set_locked(design, true);

    // The session's own (unchanged) design goes.
    if (db.current_page) sch_erase_page_segments(db.current_page, 1);
    Level* old = db.root_level;
    db.current_page = nullptr;
    db.root_level = level;
    db.current_level = level;
    ring_insert_after(level, db.levels);   // the root level is the first of the list
    if (old && old != level) sdb_free_level(old);
    root->level = level;
    root->instance_count = 1;
    ring_for_each<Level>(db.levels, [](Level* l) { ring_for_each<Page>(l->pages, [](Page* p) { sch_make_page_texts(p); }); });
    db.current_page = ring_first_as<Page>(level->pages);
    return SCH_FETCH_DONE;
}

void sch_show_fetched_design() {
    SchematicDatabase& db = sdb_state();
    Level* level = db.root_level;
    if (!level) return;
    gk_clear_viewport(SCH_VIEW_PAGE);
    Page* page = ring_first_as<Page>(level->pages);
    if (ring_count(level->pages) > 1) {
        bool made = false;
        if (Page* chosen = sch_choose_page(&made)) page = chosen;
    }
    sch_show_page(page);
    sch_fill_library_pick_list(0);
    sch_refresh_macro_pick_list();
}
