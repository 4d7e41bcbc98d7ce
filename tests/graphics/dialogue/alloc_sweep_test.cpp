// Creating, showing and deleting a form while memory runs out at each allocation in turn:
// every step copes with what the steps before it could make, and deleting gives everything
// back.
#include <gtest/gtest.h>

#include "dialogue_support.h"
#include "graphics/forms.h"
#include "graphics/gk.h"
#include "testutil/alloc_sweep.h"

namespace {

int answer_seven(FormField*, intptr_t) { return 7; }

TEST(FormAllocationSweep, CreatingAFormEndsCleanly) {
    dlgtest::Display d;
    const float window[4] = {0, 0, 10, 10};
    const float viewport[4] = {0.1f, 0.1f, 0.4f, 0.4f};
    int64_t calls = testutil::sweep_allocation_failures([&](int64_t n) {
        Form* form = form_create(gk_new_segment_number(), window, viewport);
        if (!form) {
            EXPECT_NE(n, 0);
            return;
        }
        EXPECT_EQ(ring_count(form_state().forms), 1);
        const float line[4] = {0, 5, 10, 5};
        form_add_label(form, 1, 1, 1, 0.2, 1, 8, "LABEL");
        form_add_line(form, 2, line);
        const float box[4] = {1, 1, 9, 4};
        RingNode* items = nullptr;
        form_append_line(&items, 2, line);
        FormField* field =
            form_add_field(form, box, 4, 1, 1, 1, 1, 0, gk_new_segment_number(), items, answer_seven, 0);
        if (field) {
            form_set_field_text(field, 2, 2, 0, "FIRST");
            form_add_field_text(field, 2, 3, "SECOND");
            form_update_field(field, 0, "CHANGED", nullptr, -1, -1, 0);
        } else {
            EXPECT_NE(n, 0);
        }
        form_show(form, 1, 0, 1);
        // The field answers a pick in its box once it exists.
        int picked = form_pick(form->transformation, 5, 2);
        if (n == 0) {
            EXPECT_EQ(picked, 7);
        }
        form_hide(form);
        form_delete(form);
        form_free_lines(&items);   // a field's line items stay its caller's
    });
    EXPECT_GT(calls, 5);
}

}  // namespace
