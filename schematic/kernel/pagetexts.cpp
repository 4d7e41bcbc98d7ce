// The page-numbered texts of pages, made from their sheet formats.
#include "schematic/kernel/pagetexts.h"

#include <vector>

#include "schematic/kernel/format.h"
#include "schematic/kernel/pagedraw.h"
#include "schematic/kernel/sdb.h"

namespace {

// The format's page-numbered texts of a page's number, in format order.
std::vector<Text*> format_texts_of(const Page* page) {
    // Empty when the page is null or has no format; otherwise texts flagged page-numbered whose
    // number equals the page's number.
    std::vector<Text*> out;
    if (!page || !page->format) return out;
    int number = sch_page_number(page);
    ring_for_each<Text>(page->format->texts, [&](Text* t) {
        if ((t->flags & SCH_TEXT_PAGE_NUMBERED) && t->number == number) out.push_back(t);
    });
    return out;
}

}  // namespace

// Reuses the page's page-numbered texts in ring order and overwrites their string and number from
// the wanted list, so their positions stay as they are. Example: with 3 wanted and 1 existing, the
// first is overwritten and 2 are created; with 4 existing, 3 are overwritten and the fourth is
// freed.
void sch_make_page_texts(Page* page) {
    if (!page) return;
    std::vector<Text*> wanted = format_texts_of(page);
    size_t i = 0;
    int number = sch_page_number(page);
    ring_for_each<Text>(page->texts, [&](Text* t) {
        if (!(t->flags & SCH_TEXT_PAGE_NUMBERED)) return;
        if (i < wanted.size()) {
            t->string = wanted[i]->string;
            t->number = static_cast<int16_t>(number);
            ++i;
        } else {
            sdb_free_text(t);
        }
    });
    for (; i < wanted.size(); ++i) {
        const Text* f = wanted[i];
        Text* t = sdb_new_text(f->x, f->y, f->height, f->width);
        // If a text cannot be made, the remaining wanted texts are not made either.
        if (!t) return;
        t->spacing = f->spacing;
        t->orientation = f->orientation;
        t->carried = f->carried;
        t->flags = f->flags;
        t->number = static_cast<int16_t>(number);
        t->string = f->string;
        ring_insert_before(t, page->texts);
        sdb_note_change(SDB_TEXT_LISTED, t, page);
    }
}

// Frees every page-numbered text first, so every copy is made anew from the format, unlike
// sch_make_page_texts, which keeps existing records.
void sch_remake_page_texts(Page* page) {
    if (!page) return;
    ring_for_each<Text>(page->texts, [](Text* t) {
        if (t->flags & SCH_TEXT_PAGE_NUMBERED) sdb_free_text(t);
    });
    sch_make_page_texts(page);
}

void sch_update_page_texts(Level* level) {
    if (!level) return;
    ring_for_each<Page>(level->pages, [](Page* p) { sch_make_page_texts(p); });
    Page* current = sdb_state().current_page;
    // Only the current page is redrawn, and only when it belongs to this level and is the page the
    // segments show.
    if (current && current->level == level && sch_draw_state().drawn_page == current) sch_redraw_page(current, 0, 1);
}

Text* sch_find_page_format_text(const Page* page) {
    std::vector<Text*> texts = format_texts_of(page);
    return texts.empty() ? nullptr : texts.front();
}

// The first name cell whose text equals the string of the page's first page-numbered format text,
// or null.
NameCell* sch_find_page_text_name(const Page* page) {
    const Text* t = sch_find_page_format_text(page);
    if (!t) return nullptr;
    NameCell* found = nullptr;
    ring_for_each<NameCell>(sch_format_state().page_names, [&](NameCell* c) {
        if (!found && c->text == t->string) found = c;
    });
    return found;
}

// Lets the database make a page's numbered texts through sch_make_page_texts.
void sch_install_page_text_hook() { sdb_state().hooks.make_page_texts = sch_make_page_texts; }

