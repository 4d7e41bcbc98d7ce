// The pop-up forms of the stimuli editor (WORKING DEFAULTS, the transition form of Modify
// and the generators' forms): a title, rows of a label and a field, and two buttons.
//
// A form of k rows has the world 100 x (26 + 8k) and 0.003 NDC a unit: the title at (5,
// height - 8), row r's label at (5, height - 18 - 8r) and its field from x 60 to 95 and
// 1.5 below to 5 above the label, its text at x 62; the left button (CANCEL or QUIT) from
// (10, 3) to (40, 10), the right one (OK) from (60, 3) to (90, 10). The picture under the
// form comes back when it closes.
#pragma once

#include <cstdint>

struct Form;
struct FormField;

// Field results: 0 is a pick on no field, and 2 and 3 would pass a pick on to a
// neighbouring field, so the results of a form's rows count from SE_FORM_ROW.
enum : int { SE_FORM_LEFT = 10, SE_FORM_RIGHT = 11, SE_FORM_ROW = 20 };

struct SeForm {
    Form* form;
    int rows;
    double height;
};

// A new form of k rows whose upper left corner lies at (left, top) in NDC, with its title
// and the two buttons; not shown yet. form is null when no form could be made.
SeForm se_form_new(const char* title, int rows, double left, double top, const char* left_button,
                   const char* right_button);
// Row r (from 0 at the top): its label and its field showing text; a pick on it gives
// SE_FORM_ROW + r.
FormField* se_form_row(const SeForm& f, int row, const char* label, const char* text);
// Shows the form.
void se_form_show(const SeForm& f);
// Reads picks until one hits a field of the form (other picks ring the bell) and returns its
// result, or 0 when the input ended.
int se_form_read(const SeForm& f);
// Runs a shown form: a pick on row r calls on_row(r); a pick on the right button calls
// on_right(), which closes the form by returning true; the left button and the end of input
// close it too. True when on_right closed it.
template <class OnRow, class OnRight>
bool se_form_run(const SeForm& f, OnRow on_row, OnRight on_right) {
    for (;;) {
        int hit = se_form_read(f);
        if (hit == SE_FORM_RIGHT) {
            if (on_right()) return true;
        } else if (hit >= SE_FORM_ROW) {
            on_row(hit - SE_FORM_ROW);
        } else {
            return false;
        }
    }
}
// Replaces a field's text and draws it again.
void se_form_set(FormField* field, const char* text);
// Hides and deletes the form; the picture under it comes back.
void se_form_close(SeForm& f);
