// Shared set-up of the schematic editor's kernel tests: a fresh editor state in a scratch
// directory, and format specification files written from records.
#pragma once

#include <string>
#include <vector>

#include "testutil/testutil.h"

namespace schtest {

// Every module of the editor as a fresh run finds it (database initialised).
void reset_editor();
// Frees what reset_editor and the tests made.
void clear_editor();

// A format specification file of these records (CR LF), the tag record and the comment
// record put in front.
std::string frm_file(const std::vector<std::string>& records);
// The data records of a format content (header record first) with the given grid, band width
// and reference width (version 11), texts, polylines and area blocks (their data records).
std::vector<std::string> frm_content(const std::string& name, int rows, int columns, int band, int width,
                                     const std::vector<std::string>& texts = {},
                                     const std::vector<std::string>& polylines = {},
                                     const std::string& areas = "0");
// A text of the field form: row, column, height, width, spacing, flags, the string.
std::string frm_text(double row, double column, const std::string& string, int flags = 0);

// How a line of the dialogue window is matched against a text: the whole line, or a part of it.
enum class LineIs { EQUAL, CONTAINING };
struct DialogueText {
    std::string text;
    LineIs is = LineIs::EQUAL;
};
// True when, among the dialogue window's last `depth` lines (0 the newest, as tw_line_text
// counts them), one line matches the first text and the lines before it, older one by one,
// match the rest: {refusal, answer} finds a refusal shown right after the refused answer.
bool dialogue_shows_run(const std::vector<DialogueText>& run, int depth);
// True when one of the dialogue window's last `depth` lines matches the text.
bool dialogue_shows(const std::string& text, int depth, LineIs is = LineIs::EQUAL);

// Captures what is written on the console (standard output) while it lives.
class Console {
public:
    Console();
    ~Console();
    std::string text();

private:
    bool done_ = false;
    std::string text_;
};

}  // namespace schtest
