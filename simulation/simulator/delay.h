// The delay model of the IC defaults: the transition kinds, the mean delay from the
// type's tables (with the load of the driven net), its deviation and the correlation of two
// delays of one element. The row and column of the last mean delay are kept for the
// transition record and for the deviation asked for next.
#pragma once

struct Element;

// Transition kind of from -> to (0..11; -1 for no transition). Codes above 3 count as X.
int tim_transition_kind(int from, int to);
// True for the kinds that use the rising coefficients: 0, 1, 2, 7, 8.
bool tim_kind_is_rising(int kind);

// Slot 17 of the IC defaults: the mean delay of output `pin` from `from` to `to` triggered
// by input `trigger` at `trigger_level`, from the type's tables through slot 21. Sets the
// last row and column (0, 0 for an element without a type or a pin that is no output).
double ic_delay_mean(Element* e, int pin, int from, int to, int trigger, int trigger_level);
// Slot 21 of the IC defaults: the mean scaled for temperature and voltage and lengthened by
// the load of the driven net; keeps the load's deviation term for ic_delay_deviation.
double ic_load_delay(Element* e, double mean, int pin, int kind);
// Slot 18 of the IC defaults: the deviation at a row and column of the type's table,
// combined with the load term of the last load delay.
double ic_delay_deviation(Element* e, int row, int column);
// Slot 17 and then slot 18 at the row and column it chose, in one call: what the output
// propagation asks of an IC whose class keeps both defaults. The same values as the two
// calls, the last row and column and the load term set as they set them.
double ic_delay_mean_and_deviation(Element* e, int pin, int from, int to, int trigger, int trigger_level,
                                   double* deviation);
// Slot 19 of the IC defaults: the correlation of two delays of the element by their levels
// (0 outside 0-3).
double ic_timing_value(Element* e, int row, int column);

// Row and column chosen by the last delay_mean: read and written on every delay, so kept
// where the inline accessors below reach them without a call.
struct TimLastDelay {
    int row;
    int column;
};
extern TimLastDelay tim_last_delay;
inline int tim_last_row() { return tim_last_delay.row; }
inline int tim_last_column() { return tim_last_delay.column; }
inline void tim_set_last_row_column(int row, int column) {
    tim_last_delay.row = row;
    tim_last_delay.column = column;
}

// Clears the last row and column (for tests).
void tim_delay_reset_for_tests();
