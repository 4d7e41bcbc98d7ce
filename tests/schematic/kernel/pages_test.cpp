// Pages: the page-numbered texts each page carries (made, refreshed, renumbered, saved), the
// page-reference texts of connections, and the page chooser run from a script.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "dialogue_support.h"
#include "graphics/editor/menu.h"
#include "sch_support.h"
#include "schematic/kernel/conndraw.h"
#include "schematic/kernel/editor.h"
#include "schematic/kernel/format.h"
#include "schematic/kernel/libwriter.h"
#include "schematic/kernel/pages.h"
#include "schematic/kernel/pagetexts.h"
#include "schematic/kernel/schprog.h"
#include "schematic/kernel/sdb.h"
#include "schematic/library/libcodec.h"
#include "schematic/library/libfiles.h"
#include "testutil/testutil.h"

namespace {

using schtest::frm_content;
using schtest::frm_file;
using schtest::frm_text;

// The format P1: 20 rows, 40 columns, reference fields of 4 characters, and a section of
// page-numbered texts: FIRST on page 1, SECOND and MORE on page 2.
std::string p1_format() {
    // The format header and separator, then the content of a 20 x 40 page, then a section of three
    // page-numbered texts; the first characters of each text give the page it belongs to, e.g. "
    // 2SECOND" for page 2.
    std::vector<std::string> r = {"P1 5 12", "%"};
    std::vector<std::string> content = frm_content("P1", 20, 40, 4, 4);
    r.insert(r.end(), content.begin(), content.end());
    r.insert(r.end(), {"%P1 pages", "page-numbered texts", "#11", "3", frm_text(2, 30, "   1FIRST"),
                       frm_text(4, 30, "   2SECOND"), frm_text(6, 30, "   2MORE")});
    return frm_file(r);
}

struct Numbered {
    std::string text;
    float row;
};
// The page-numbered texts of a page in ring order, with the row they stand on; texts without the
// flag, such as the user's own, are left out.
std::vector<Numbered> numbered_texts(const Page* page) {
    std::vector<Numbered> out;
    ring_for_each<Text>(page->texts, [&](Text* t) {
        // The row is kept in x, so FIRST, made from frm_text(2, 30, ...), reports 2.
        if (t->flags & SCH_TEXT_PAGE_NUMBERED) out.push_back({t->string, t->x});
    });
    return out;
}
// These let EXPECT_EQ compare vectors of Numbered and print them when they differ.
bool operator==(const Numbered& a, const Numbered& b) { return a.text == b.text && a.row == b.row; }
void PrintTo(const Numbered& n, std::ostream* os) { *os << n.text << "@" << n.row; }

class PageTexts : public ::testing::Test {
protected:
    void SetUp() override {
        schtest::reset_editor();
        testutil::write_file("p1.frm", p1_format());
        ASSERT_EQ(sch_load_formats("p1.frm"), SCH_FORMAT_LOADED);
        format_ = sch_format_state().current;
    }
    void TearDown() override {
        lib_writer_clear();
        schtest::clear_editor();
    }
    testutil::TempDir dir_{true};
    // A fixed clock, so anything dated, such as a written library's stamp, does not depend on the
    // day.
    testutil::ScopedEnv clock_{"CAE_CLOCK", testutil::kFixedClock};
    SheetFormat* format_ = nullptr;
};

TEST_F(PageTexts, EachPageCarriesTheTextsOfItsNumber) {
    Level* root = sdb_state().root_level;
    Page* p1 = sdb_new_page("1", format_, root);
    Page* p2 = sdb_new_page("2", format_, root);
    Page* p3 = sdb_new_page("3", format_, root);
    // Each page gets copies of only the format's texts for its own number, at the format's rows:
    // page 1 gets FIRST at 2, page 2 gets SECOND at 4 and MORE at 6, and page 3 gets none.
    EXPECT_EQ(numbered_texts(p1), (std::vector<Numbered>{{"FIRST", 2}}));
    EXPECT_EQ(numbered_texts(p2), (std::vector<Numbered>{{"SECOND", 4}, {"MORE", 6}}));
    EXPECT_TRUE(numbered_texts(p3).empty());
    // SECOND is page 2's first page-numbered text, and both lookups give it; with nothing for page
    // 3 both give null.
    EXPECT_EQ(sch_find_page_format_text(p2)->string, "SECOND");
    ASSERT_NE(sch_find_page_text_name(p2), nullptr);
    EXPECT_EQ(sch_find_page_text_name(p2)->text, "SECOND");
    EXPECT_EQ(sch_find_page_format_text(p3), nullptr);
    EXPECT_EQ(sch_find_page_text_name(p3), nullptr);
    // A refresh changes nothing.
    sch_make_page_texts(p2);
    EXPECT_EQ(numbered_texts(p2), (std::vector<Numbered>{{"SECOND", 4}, {"MORE", 6}}));
}

TEST_F(PageTexts, RenumberingKeepsWhereTheUserPutTheTexts) {
    Level* root = sdb_state().root_level;
    Page* p1 = sdb_new_page("1", format_, root);
    Page* p2 = sdb_new_page("2", format_, root);
    // The ring's first text is SECOND, the first copy made for page 2.
    ring_first_as<Text>(p2->texts)->x = 9;   // SECOND moved by the user
    Text* own = sdb_new_text(1, 1, 1, 1);
    own->string = "NOTE";
    ring_insert_before(own, p2->texts);
    // With page 1 gone, sch_update_page_texts treats "2" as the first page in the level.
    sdb_free_page(p1);
    sch_update_page_texts(root);
    // Page "2" is the first page now: its first copy shows FIRST where SECOND was, the copy
    // the format no longer gives is gone, the user's own text stays.
    EXPECT_EQ(numbered_texts(p2), (std::vector<Numbered>{{"FIRST", 9}}));
    // FIRST and NOTE: MORE, which page 1 has no counterpart for, was removed.
    EXPECT_EQ(ring_count(p2->texts), 2);
    EXPECT_EQ(ring_last_as<Text>(p2->texts)->string, "NOTE");
}

TEST_F(PageTexts, APageWithOnlyItsPageNumberedTextsIsEmptyForTheWriter) {
    Level* root = sdb_state().root_level;
    Page* p1 = sdb_new_page("1", format_, root);
    sdb_new_page("2", format_, root);
    sdb_state().current_page = p1;
    // A level with components keeps no last page for its own sake.
    CompType* t = sdb_new_component_type("T", 1);
    t->parts[0] = sdb_new_func_part(1, 0, 0);
    ring_insert_before(t, sdb_state().types);
    sdb_place(sdb_add_component(root, t, "C1")->placements[0], p1, 2, 2, 0, 0);
    // A no-op show hook keeps the writer from reporting anything during the test.
    sdb_state().hooks.show = [](const char*) {};
    ASSERT_EQ(lib_write_design_library("PT", "1", "schematic 2.2.3"), 1);
    LibImage sch;
    ASSERT_EQ(lib_load_image("pt.sch", sch), 1);
    LibFileHead head;
    ASSERT_TRUE(lib_read_head(sch, head));
    // A single entry in the ".sch" file holds all pages of the root level.
    ASSERT_EQ(head.index.size(), 1u);
    LibDecoder d;
    ASSERT_TRUE(lib_entry_decoder(sch, head.index[0].record, head.index[0].key, d));
    LibSchEntry pages;
    ASSERT_TRUE(lib_decode_pages(d, pages));
    // Page 2 went; page 1 (current) kept its copy, flagged, with the text of the format.
    ASSERT_EQ(pages.pages.size(), 1u);
    ASSERT_EQ(pages.pages[0].texts.size(), 1u);
    EXPECT_EQ(pages.pages[0].texts[0].text, "FIRST");
    EXPECT_EQ(pages.pages[0].texts[0].flags, SCH_TEXT_PAGE_NUMBERED);
}

// ---- Page references ---------------------------------------------------------------------

// A one-part type with a pin leaving to the left (-1, end at row 0.5, column -1) and one to
// the right (1, end at row 0.5, column 3).
CompType* gate_type(const char* name, const char* library) {
    CompType* t = sdb_new_component_type(name, 1);
    t->library_name = library;
    ring_insert_before(t, sdb_state().types);
    FuncPart* f = sdb_new_func_part(1, 1, 1);
    for (int i = 0; i < 2; ++i) {
        PinDef* d = sdb_new_pin_def(i == 0 ? -1 : 1, 0);
        d->texts[0] = i == 0 ? "5" : "6";
        d->x1 = d->x2 = 0.5f;
        d->y1 = i == 0 ? 0.0f : 2.0f;
        d->y2 = i == 0 ? -1.0f : 3.0f;
        f->pins[static_cast<size_t>(i)] = d;
    }
    t->parts[0] = f;
    return t;
}

// Collects each reference text's string, and optionally its info word, which holds the side it was
// made for.
std::vector<std::string> texts_of(RingNode* ring, std::vector<int>* sides = nullptr) {
    std::vector<std::string> out;
    ring_for_each<ReferenceText>(ring, [&](ReferenceText* t) {
        out.push_back(t->text);
        if (sides) sides->push_back(t->info);
    });
    return out;
}

TEST_F(PageTexts, PageReferencesNameTheSignalThePagesAndTheWayOut) {
    // The cases' texts are 4 characters wide: a name such as CLOCK is split into 4-character
    // pieces, padded on the right for the right side ("K   ") and on the left for the left side ("
    // K").
    constexpr int kLeft = (4 << 8) | SCH_REFERENCE_LEFT, kRight = (4 << 8) | SCH_REFERENCE_RIGHT;
    struct Case {
        const char* what;
        const char* signal;
        int signal_flags;
        int connection_flags;
        bool left_pin;        // the pin on page 1 leaves to the left
        bool on_page3;        // the signal continues on page 3
        const char* extra;    // "edge", "macro", "both" or ""
        std::vector<std::string> texts;
        int side;
    };
    const Case cases[] = {
        {"facing right", "CLOCK", 0, 0, false, true, "", {"CLOC", "K   ", "3   "}, kRight},
        {"facing left", "CLOCK", 0, 0, true, true, "", {"CLOC", "   K", "   3"}, kLeft},
        {"forced right", "CLOCK", 0, SCH_MARGIN_RIGHT << 3, true, true, "", {"CLOC", "K   ", "3   "}, kRight},
        {"forced inside", "CLOCK", 0, SCH_MARGIN_INSIDE << 3, false, true, "", {}, 0},
        {"references off", "CLOCK", SCH_SIGNAL_NO_REFERENCES, 0, false, true, "", {}, 0},
        {"one page only", "CLOCK", 0, 0, false, false, "", {}, 0},
        {"a generated name", "_GEC1_", 0, 0, false, true, "", {"3   "}, kRight},
        {"an edge connector", "D", 0, 0, false, false, "edge", {"D   ", "P1:6"}, kRight},
        {"both ways, nearer the right", "CLOCK", 0, 0, true, true, "both", {"CLOC", "K   ", "3   "}, kRight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty editor, so the reference rings and pages of one case
        // cannot leak into the next.
        schtest::reset_editor();
        ASSERT_EQ(sch_load_formats("p1.frm"), SCH_FORMAT_LOADED);
        SheetFormat* f = sch_format_state().current;
        Level* root = sdb_state().root_level;
        Page* pages[3] = {sdb_new_page("1", f, root), sdb_new_page("2", f, root), sdb_new_page("3", f, root)};
        CompType* g = gate_type("G", "lib");
        Signal* s = sdb_new_signal(c.signal);
        s->flags = static_cast<uint8_t>(c.signal_flags);
        ring_insert_before(s, root->signals);
        // Page 1: a gate at (5, 30) (pin ends at columns 29 and 33).
        Component* a = sdb_add_component(root, g, "A");
        // Placed at row 5, column 30, so the pin ends lie at columns 30 - 1 = 29 and 30 + 3 = 33.
        sdb_place(a->placements[0], pages[0], 5, 30, 0, 0);
        sdb_connect_pin(s, a->placements[0]->pins[c.left_pin ? 0 : 1]);
        if (std::string(c.extra) == "both") {
            Component* b = sdb_add_component(root, g, "B");
            // B at column 33 puts its right pin end at column 36; the case expects the right side
            // when both directions occur.
            sdb_place(b->placements[0], pages[0], 8, 33, 0, 0);
            sdb_connect_pin(s, b->placements[0]->pins[1]);
        }
        if (std::string(c.extra) == "edge") {
            // An edge-connector part from the EDGE library; its text "P1:6" pairs the component
            // name with the pin's first text.
            Component* p = sdb_add_component(root, gate_type("_GEC1_", "EDGE"), "P1");
            sdb_place(p->placements[0], pages[0], 12, 5, 0, 0);
            sdb_connect_pin(s, p->placements[0]->pins[1]);
        }
        Connection* on1 = sdb_new_connection(pages[0], s, true, static_cast<uint8_t>(c.connection_flags));
        if (c.on_page3) {
            Component* d = sdb_add_component(root, g, "D");
            sdb_place(d->placements[0], pages[2], 5, 5, 0, 0);
            sdb_connect_pin(s, d->placements[0]->pins[0]);
            // A second connection on page 3 makes the signal span pages, which is what puts a "3"
            // into page 1's references.
            sdb_new_connection(pages[2], s, true, 0);
        }
        // The texts go into the two shared rings, reference_texts1 for the left side and
        // reference_texts2 for the right, until they are taken.
        sch_make_page_references(on1, pages[0]);
        RingNode* left = sdb_state().reference_texts1;
        RingNode* right = sdb_state().reference_texts2;
        std::vector<int> sides;
        std::vector<std::string> got = texts_of(c.side == kLeft ? left : right, &sides);
        EXPECT_EQ(got, c.texts);
        EXPECT_TRUE(ring_is_empty(c.side == kLeft ? right : left));
        for (int side : sides) EXPECT_EQ(side, c.side);
        // Taking moves the texts into the connection's own ring, and both shared rings end up
        // empty.
        sch_take_page_references(on1);
        EXPECT_EQ(texts_of(on1->page_refs), c.texts);
        EXPECT_TRUE(ring_is_empty(left) && ring_is_empty(right));
        schtest::clear_editor();
    }
    // Leaves a fresh editor for the fixture's TearDown to clear, since each case already cleared
    // its own.
    schtest::reset_editor();
}

TEST_F(PageTexts, AMacroPinIsAWayOutOfTheLevel) {
    CompType* blk = gate_type("BLK", LIB_UNSPEC);
    Level* level = sdb_new_level(1);
    ring_insert_before(level, sdb_state().levels);
    level->type = blk;
    blk->level = level;
    FuncPart* f = blk->parts[0];
    // The level's own placement of BLK stands for its outside pins, so a signal on it leaves the
    // level.
    Placement* own = sdb_new_placement(level, f, 2);
    own->pins[0] = sdb_new_pin_instance(own, f->pins[0]);
    own->pins[1] = sdb_new_pin_instance(own, f->pins[1]);
    level->placements[0] = own;
    f->pins[0]->texts[0] = "IN";
    Page* page = sdb_new_page("1", format_, level);
    sdb_place(own, page, 5, 5, 0, 0);
    Signal* s = sdb_new_signal("X");
    ring_insert_before(s, level->signals);
    sdb_connect_pin(s, own->pins[0]);
    Connection* c = sdb_new_connection(page, s, true, 0);
    sch_make_page_references(c, page);
    // The pin leaves to the left.
    EXPECT_EQ(texts_of(sdb_state().reference_texts1), (std::vector<std::string>{"   X", "BLK_", "  IN"}));
}

// ---- The page chooser -------------------------------------------------------------------

std::string pick_ndc(double x, double y) {
    // Turns NDC into a device pixel on the 1024 x 768 screen, whose NDC height is 0.75, hence the
    // 767 / 0.75 scale for y.
    return "pick " + std::to_string(std::lround(x * 1023.0)) + " " + std::to_string(std::lround(y * 767.0 / 0.75)) +
           "\n";
}

// Entry k of the chooser's n entries (ten rows of 0.036 at most from 0.56 down, 20 characters).
std::string chooser_entry(int n, int k) {
    // The list box shows at most ten rows of 0.036 below 0.56, between x 0.30 and 0.54; cw and rh
    // are the character width and row height inside its margins. For n = 4, the box spans 0.416 to
    // 0.56 and rh = (0.144 - 0.02) / 4 = 0.031; entry k is counted from the top, so k = 0 lies in
    // row 3 from the bottom.
    int rows = std::min(n, 10);
    const double box[4] = {0.30, 0.56 - rows * 0.036, 0.54, 0.56};
    double cw = (box[2] - box[0] - 0.01) / 20, rh = (box[3] - box[1] - 0.02) / rows;
    // One character in from the left edge, in the middle of the row, each shifted by 0.005 NDC
    // converted to its own units.
    return pick_ndc(box[0] + (1.0 + 0.005 / cw) * cw, box[1] + (rows - 1 - k + 0.5 + 0.005 / rh) * rh);
}

class Chooser : public ::testing::Test {
protected:
    // The scripted picks in the order the test's calls consume them; with four entries, 0 is QUIT,
    // 1 BRAND NEW and 3 page " 2".
    Chooser()
        : screen_(chooser_entry(4, 3) +                     // " 2"
                  chooser_entry(4, 1) + "type NEW\n" +      // BRAND NEW: a new page
                  chooser_entry(5, 0) +                     // <-- QUIT --> (the new page listed too)
                  chooser_entry(3, 0) + "key ENTER\n" +     // (FETCH) BRAND NEW, empty: asked again
                  chooser_entry(3, 2)) {}                   // (FETCH) " 2"
    void SetUp() override {
        schtest::reset_editor();
        // The program's reader, which answers the picks on the list of pages.
        sch_install_menus(SchCommandTable{});
        testutil::write_file("p1.frm", p1_format());
        ASSERT_EQ(sch_load_formats("p1.frm"), SCH_FORMAT_LOADED);
        Level* root = sdb_state().root_level;
        p1_ = sdb_new_page("1", sch_format_state().current, root);
        p2_ = sdb_new_page("2", sch_format_state().current, root);
        sdb_state().current_page = p1_;
    }
    void TearDown() override {
        menu_reset_for_tests();
        schtest::clear_editor();
    }
    dlgtest::Display screen_;
    Page* p1_ = nullptr;
    Page* p2_ = nullptr;
};

TEST_F(Chooser, PagesAreChosenMadeOrNone) {
    // The current menu item's label is what the chooser reads; under "Select" it offers a QUIT
    // entry.
    MenuItem select{0, 0, "Select  ", nullptr, 0, nullptr};
    menu_state().current_item = &select;
    bool made = true;
    // Choosing an existing page returns it and reports that no page was made.
    EXPECT_EQ(sch_choose_page(&made), p2_);
    EXPECT_FALSE(made);
    // BRAND NEW with the typed name makes a page at the end of the level; "NEW" is no page number
    // of the format, so it gets no page-numbered texts.
    Page* fresh = sch_choose_page(&made);
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(made);
    EXPECT_EQ(fresh->name, "NEW");
    EXPECT_EQ(ring_last_as<Page>(sdb_state().root_level->pages), fresh);
    EXPECT_EQ(numbered_texts(fresh).size(), 0u);
    EXPECT_EQ(sch_choose_page(&made), nullptr);   // <-- QUIT -->
    // FETCH DESIGN offers no QUIT; an empty new name asks for a page again.
    sdb_free_page(fresh);
    MenuItem fetch{0, 0, "FETCH DESIGN     ", nullptr, 1, nullptr};
    menu_state().current_item = &fetch;
    // The empty name typed after BRAND NEW is refused and the list is shown again, so the next
    // pick, " 2", decides the result.
    EXPECT_EQ(sch_choose_page(&made), p2_);
    EXPECT_FALSE(made);
}

}  // namespace
