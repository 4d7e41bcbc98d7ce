// The TEXT & LINES menu's text commands: new texts, -global, size and spacing, alignment,
// rotations and Erase on the current page.
#include <cstdio>
#include <string>

#include "schematic/commands/cmdloop.h"
#include "schematic/commands/drawcmds.h"
#include "schematic/commands/drawask.h"
#include "schematic/commands/drawops.h"
#include "schematic/kernel/engine.h"
#include "schematic/kernel/format.h"
#include "schematic/kernel/group.h"
#include "schematic/kernel/pages.h"
#include "schematic/kernel/pagetexts.h"
#include "schematic/kernel/schprog.h"

namespace {

using namespace scmd;

void show(const std::string& text) { sch_show_prompt(text.c_str()); }

// TEXT-new: texts are asked and placed until an empty answer or a pick elsewhere.
void new_texts(Page* page) {
    // The loop runs until scmd_new_text returns null, after an empty answer, or until a text
    // cannot be placed.
    for (;;) {
        Text* t = scmd_new_text(0, 0);
        if (!t) return;
        // A text that cannot be placed is in no ring yet, so it is freed here and the command
        // ends.
        if (!sch_place_text(t)) {
            sdb_free_text(t);
            return;
        }
        // Inserting before the ring head appends the text at the end of the page's texts. It is
        // then gridded and the page is marked changed.
        ring_insert_before(t, page->texts);
        scmd_grid_item(t, nullptr, true);
        scmd_page_items_changed();
    }
}

// A page-numbered text takes a new value: the format's text of its number and string and the
// name entry of that string change, and the page texts of every page are made again.
void set_numbered_value(Page* page, Text* text, const std::string& value) {
    // This is a copy taken before any change, so the page-name entries below are still matched
    // against the former value after the format texts have been rewritten.
    const std::string old = text->string;
    if (page->format)
        ring_for_each<Text>(page->format->texts, [&](Text* f) {
            // A format text changes only when it is page-numbered, has the same number and still
            // holds the old string. Numbered texts with the same string but another number keep
            // it.
            if ((f->flags & SCH_TEXT_PAGE_NUMBERED) && f->number == text->number && f->string == old) f->string = value;
        });
    // Every name entry holding the old string is renamed, not only those of this page.
    ring_for_each<NameCell>(sch_format_state().page_names, [&](NameCell* c) {
        if (c->text == old) c->text = value;
    });
    // The page texts are rebuilt for the whole level of the page, so every page of that level
    // shows the new value.
    sch_update_page_texts(page->level);
    scmd_page_items_changed();
}

void global_text(Page* page, Text* t) {
    if (!(t->flags & SCH_TEXT_PAGE_NUMBERED)) {
        show("\nThis is not a page-numbered text.");
        return;
    }
    char answer[SCMD_TEXT_MAX + 1];
    std::string prompt = "\nOld = " + t->string + ",   New = ";
    // A zero return from sch_read_line leaves the text unchanged.
    if (sch_read_line(prompt.c_str(), answer, sizeof answer) == 0) return;
    set_numbered_value(page, t, answer);
}

// TEXT-size and -space: the typed values become the current attributes and the text's.
void size_text(Text* t, bool size) {
    double mm[3];
    // ask_text_size fills the three values; when it returns false nothing is changed.
    if (!scmd::ask_text_size(mm)) return;
    // The text leaves the grid with its old extent and comes back with its new one, so the grid
    // never keeps cells of the former size.
    scmd_grid_item(t, nullptr, false);
    scmd_apply_text_size(t, mm, size);
    scmd_grid_item(t, nullptr, true);
    scmd_page_items_changed();
}

void rotate_text(int code, Text* t) {
    int n = 0;
    // Only codes 1227 and 943 ask for an increment; the other rotation codes pass n = 0 to
    // scmd_text_rotation.
    if ((code == 1227 || code == 943) && !scmd::ask_rotation_increment(t->orientation, &n)) return;
    scmd_grid_item(t, nullptr, false);
    t->orientation = static_cast<int16_t>(scmd_text_rotation(code, t->orientation, n));
    scmd_grid_item(t, nullptr, true);
    // These four codes also report the resulting orientation in degrees.
    if (code == 1228 || code == 1229 || code == 944 || code == 945) {
        char message[32];
        std::snprintf(message, sizeof message, "\n%d degrees", t->orientation);
        show(message);
    }
    scmd_page_items_changed();
}

void erase_item(Page* page, double row, double column) {
    // Texts are tried first, so a pick over both a text and a polyline erases the text.
    if (Text* t = scmd_pick_text(page->texts, row, column, true)) {
        // A page-numbered text is not freed; its value is emptied through set_numbered_value,
        // which also changes the format texts and page names.
        if (t->flags & SCH_TEXT_PAGE_NUMBERED) {
            set_numbered_value(page, t, "");
            return;
        }
        scmd_grid_item(t, nullptr, false);
        sdb_free_text(t);
        scmd_page_items_changed();
        return;
    }
    int index;
    if (Polyline* p = sch_pick_polyline_at(page->polylines, row, column, &index, nullptr)) {
        scmd_grid_item(nullptr, p, false);
        sdb_free_polyline(p);
        scmd_page_items_changed();
        return;
    }
    show("\nYou missed.");
}


}  // namespace

void scmd_text_commands() {
    sch_flush_prompt();
    const int code = item_code();
    Page* page = sdb_state().current_page;
    // Without a current page the command does nothing.
    if (!page) return;
    // Code 1201 places new texts and needs no page picks.
    if (code == 1201) {
        new_texts(page);
        return;
    }
    show(item_prompt());
    // For alignment the first picked text becomes the reference. It stays the reference for every
    // later pick until the command loop ends.
    Text* reference = nullptr;
    double row, column;
    while (next_page_point(&row, &column)) {
        // Erase can hit texts or polylines, so it is handled before the text-only pick below.
        if (code == 1202) {
            erase_item(page, row, column);
            continue;
        }
        Text* t = scmd_pick_text(page->texts, row, column, true);
        if (!t) {
            show("\nYou missed.");
            continue;
        }
        switch (code) {
        case 1224: global_text(page, t); break;
        case 1204: size_text(t, true); break;
        case 1205: size_text(t, false); break;
        case 1223:
            if (!reference) {
                reference = t;
                scmd::show_text_attributes(t);
            } else {
                scmd_grid_item(t, nullptr, false);
                const bool aligned = scmd_align_text(t, reference);
                scmd_grid_item(t, nullptr, true);
                // When scmd_align_text reports no alignment, the page is not marked changed,
                // although the text was regridded.
                if (aligned) scmd_page_items_changed();
            }
            show("\nPick the text string you want to align.");
            break;
        default:
            // Codes that are not rotations do nothing with the picked text.
            if (scmd_is_text_rotation(code)) rotate_text(code, t);
            break;
        }
    }
}
