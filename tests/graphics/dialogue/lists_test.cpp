// List windows on the headless display: layout, modal selection, scrolling, sorting.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/text.h"
#include "dialogue_support.h"
#include "graphics/forms.h"
#include "graphics/gk.h"
#include "graphics/lists.h"

namespace {

// Entries "Entry 20" down to "Entry 01" (8 characters each).
struct Entries {
    std::vector<std::string> texts;
    std::vector<char*> pointers;
    explicit Entries(int n) {
        for (int i = 0; i < n; ++i) {
            char buf[24];
            std::snprintf(buf, sizeof buf, "Entry %02d", n - i);
            texts.push_back(buf);
        }
        for (std::string& t : texts) pointers.push_back(t.data());
    }
};

// The list of the tests: box 0.1..0.41 by 0.1..0.42, entry width 10, 10 rows. With a scroll
// field the cells are (0.31 - 0.01) / 12 = 0.025 wide and the rows (0.32 - 0.02) / 10 =
// 0.03 high; the form's window is -0.2..12.2 by -1/6..10.5 (margins 0.005, 0.005 and 0.015
// NDC). Row k from the top lies between y = 9 - k and 10 - k, its text 0.002 NDC (1/15 of a
// row) above the row's foot.
ListWindow* test_list(Entries& e) {
    return list_create(0.1, 0.1, 0.41, 0.42, static_cast<int>(e.pointers.size()), 10, 10, e.pointers.data());
}

// A script line picking the list's form at a world point of that form (numbers worked out
// from the layout above: NDC x = 0.1 + (x + 0.2) x 0.025, y = 0.1 + (y + 1/6) x 0.03).
std::string pick(double x, double y) {
    double nx = 0.1 + (x + 0.2) * 0.025, ny = 0.1 + (y + 1.0 / 6) * 0.03;
    char line[64];
    std::snprintf(line, sizeof line, "pick %ld %ld\nwait 300\n", std::lround(nx * 1023), std::lround(ny * 767 / 0.75));
    return line;
}

TEST(Lists, FewerEntriesThanRowsShowNoScrollField) {
    dlgtest::Display d;
    Entries e(3);
    ListWindow* l = test_list(e);
    l->modal = 0;
    list_select(l);
    ASSERT_NE(l->form, nullptr);
    EXPECT_EQ(l->scroll_field, nullptr);
    EXPECT_EQ(ring_count(l->form->fields), 1);
    EXPECT_EQ(l->shown_count, 3);
    list_delete(l);
}

TEST(Lists, ModalSelectionIgnoresMissesAndOtherAreas) {
    // A pick right of "Entry 03" (8 characters) but inside the field, a pick outside the
    // list, then a pick on row 2.
    std::string script = pick(9.5, 7.5) + "pick 900 700\nwait 300\n" + pick(2, 7.5);
    dlgtest::Display d(script);
    Entries e(20);
    ListWindow* l = test_list(e);
    list_sort(l, 0, 1, nullptr);
    list_select(l);
    EXPECT_EQ(l->selected, 2);
    EXPECT_STREQ(l->entries[l->selected], "Entry 03");
    EXPECT_FLOAT_EQ(l->cell_width, 0.025f);
    EXPECT_FLOAT_EQ(l->cell_height, 0.03f);
    list_delete(l);
    // The caller's entries are untouched by the deletion (sorting only reordered the pointers).
    EXPECT_STREQ(e.pointers[2], "Entry 03");
    EXPECT_STREQ(e.pointers[19], "Entry 20");
    EXPECT_EQ(e.texts[2], "Entry 18");
}

TEST(Lists, ThumbScrollsToTheEnd) {
    // Pick the scroll field (x 10.5..12), release near its foot (y 0.1): the first entry
    // shown becomes round(0.99 x (20 - 10)) = 10; then pick row 0.
    std::string script = pick(11, 8) + pick(11, 0.1) + pick(2, 9.5);
    dlgtest::Display d(script);
    Entries e(20);
    ListWindow* l = test_list(e);
    list_select(l);
    EXPECT_EQ(l->first_shown, 10);
    EXPECT_EQ(l->selected, 10);
    ASSERT_NE(l->entry_field, nullptr);
    EXPECT_STREQ(l->entry_field->entries[0]->text, e.pointers[10]);
    EXPECT_STREQ(l->entry_field->entries[9]->text, e.pointers[19]);
    list_delete(l);
}

TEST(Lists, ThumbHalfwayAndReleaseBesideTheField) {
    // Release at y 5 (half of the field): round(0.5 x 10) = 5; row 1 then gives entry 6.
    std::string script = pick(11, 8) + pick(11, 5) + pick(2, 8.5);
    {
        dlgtest::Display d(script);
        Entries e(20);
        ListWindow* l = test_list(e);
        list_select(l);
        EXPECT_EQ(l->first_shown, 5);
        EXPECT_EQ(l->selected, 6);
        list_delete(l);
    }
    // While the thumb is dragged the cursor keeps to the scroll field: a release beside it
    // (x 5, y 2) is taken at the field's edge, y 2: round(0.8 x 10) = 8.
    script = pick(11, 8) + pick(5, 2) + pick(2, 8.5);
    dlgtest::Display d(script);
    Entries e(20);
    ListWindow* l = test_list(e);
    list_select(l);
    EXPECT_EQ(l->first_shown, 8);
    EXPECT_EQ(l->selected, 9);
    list_delete(l);
}

TEST(Lists, DisabledListIgnoresPicks) {
    dlgtest::Display d;
    Entries e(20);
    ListWindow* l = test_list(e);
    l->modal = 0;
    list_select(l);
    l->disabled = 1;
    EXPECT_EQ(form_pick(l->form->transformation, 2, 7.5), -1);
    EXPECT_EQ(l->selected, -1);
    l->disabled = 0;
    EXPECT_EQ(form_pick(l->form->transformation, 2, 7.5), -2);
    EXPECT_EQ(l->selected, 2);
    list_delete(l);
}

int by_length_then_text(const char* a, const char* b) {
    size_t la = std::strlen(a), lb = std::strlen(b);
    if (la != lb) return la < lb ? -1 : 1;
    return text_compare(a, b);
}

TEST(Lists, SortKeepsTheEntriesBeforeTheFirstIndex) {
    std::vector<std::string> t = {"zeta", "alpha", "delta", "Beta", "ab", "gamma"};
    std::vector<char*> p;
    for (std::string& s : t) p.push_back(s.data());
    ListWindow* l = list_create(0.1, 0.1, 0.4, 0.4, 6, 8, 6, p.data());
    list_sort(l, 2, 1, nullptr);
    // Text comparison by character codes: upper case first.
    std::vector<std::string> got(p.begin(), p.end());
    EXPECT_EQ(got, (std::vector<std::string>{"zeta", "alpha", "Beta", "ab", "delta", "gamma"}));
    list_sort(l, 0, 1, by_length_then_text);
    got.assign(p.begin(), p.end());
    EXPECT_EQ(got, (std::vector<std::string>{"ab", "Beta", "zeta", "alpha", "delta", "gamma"}));
    list_delete(l);
}

TEST(Lists, AppendedEntriesJoinTheShownField) {
    dlgtest::Display d;
    Entries e(20);
    ListWindow* l = list_create(0.1, 0.1, 0.41, 0.42, 3, 10, 10, e.pointers.data());
    l->modal = 0;
    list_select(l);
    EXPECT_EQ(l->shown_count, 3);
    // Two more entries of the same array; the list has rows for them only after a new
    // layout, which mode 2 makes.
    l->entry_count = 5;
    list_set_entries(l, e.pointers.data(), LIST_APPEND);
    ASSERT_NE(l->entry_field, nullptr);
    EXPECT_EQ(l->shown_count, 5);
    EXPECT_STREQ(l->entry_field->entries[4]->text, e.pointers[4]);
    list_delete(l);
}

}  // namespace
