// The reports of the timing: corrections, races and deleted pulses.
#include "simulation/simulator/report.h"

#include <cmath>
#include <cstring>
#include <string>

#include "simulation/simulator/element.h"
#include "simulation/simulator/sim_run.h"
#include "simulation/simulator/sqs.h"

namespace {

const char kLevelChars[] = "01XZ";

// Levels 0 to 3 index kLevelChars, and any level outside that range prints as 'X'.
char level_char(int level) { return level >= 0 && level <= 3 ? kLevelChars[level] : 'X'; }

std::string separator_line() { return std::string(78, '*'); }

// Standard deviation as the reports print it: the square root only of a variance of at
// least 0.0001.
double report_deviation(double variance) {
    // Only variances of at least 0.0001 are rooted, so 0.04 prints as 0.2, while 0.00005 is
    // printed as it is and shows as 0.0 at one decimal.
    return variance >= 0.0001 ? std::sqrt(variance) : variance;
}

}  // namespace

// Times are given relative to run.start_time, which the control process sets when settling ends.
double tim_relative_time(double time) { return time - sim_run().start_time; }

int tim_percent(double probability) {
    // Comparisons with NaN are false, so this test returns 0 for NaN as well as for negative
    // probabilities.
    if (!(probability >= 0.0)) return 0;
    if (probability > 1.0) probability = 1.0;
    // The cast truncates, so 0.999 reports as 99 and only a probability of exactly 1 gives 100.
    return static_cast<int>(probability * 100.0);
}

void elem_report_correction(Element* e, int pin, int level, double mean, double variance,
                            double new_mean, double new_variance) {
    SimRun& run = sim_run();
    // The correction is counted even when the corrections switch turns the report off.
    run.counters.corrections += 1;
    if (!run.params.corrections) return;
    char name[64];
    elem_pin_name(e, name, sizeof name, pin);
    const char* head = "**CORRECTION**   transition to  ";
    sim_message("\n%s%c  at ", head, level_char(level));
    sim_message("%s , mean time =%10.1lf\n", name, tim_relative_time(mean));
    // The deviation lines end in the same column as "mean time =".
    int column = static_cast<int>(std::strlen(head) + 1 + std::strlen("  at ") + std::strlen(name) +
                                  std::strlen(" , mean time ="));
    // %*s right-aligns each label to the width `column`, so the deviation lines end under "mean
    // time =". With the 32-character head and a pin name of 4 characters, that width is
    // 32+1+5+4+14 = 56.
    sim_message("%*s%10.1lf\n", column, "st. dev =", report_deviation(variance));
    sim_message("%41s\n", "Should have occurred at:");
    sim_message("%*s%10.1lf\n", column, "mean time =", tim_relative_time(new_mean));
    sim_message("%*s%10.1lf\n", column, "st. dev =", report_deviation(new_variance));
}

void elem_report_race(Element* e, int x_pin, int trigger_pin, int output_pin, bool with_pulse,
                      double no_pulse, double accepted_pulse, double length, double deviation) {
    const SimParameters& params = sim_run().params;
    char x_name[64];
    char trigger_name[64];
    char output_name[64];
    elem_pin_name(e, x_name, sizeof x_name, x_pin);
    elem_pin_name(e, trigger_name, sizeof trigger_name, trigger_pin);
    elem_pin_name(e, output_name, sizeof output_name, output_pin);
    sim_message("\n%s\n* Race ", separator_line().c_str());
    // When both pins are the same, the report reads "Race at pin: T"; otherwise it reads "Race
    // between pins: X and T".
    if (x_pin == trigger_pin) {
        sim_message("at pin: ");
    } else {
        sim_message("between pins: %s and ", x_name);
    }
    sim_message("%s to output: %s", trigger_name, output_name);
    sim_message(" ic = %s type = %s\n", e->instance_name ? e->instance_name : "",
                e->type_name ? e->type_name : "");
    if (with_pulse) {
        sim_message("* No pulse at output with probability %s", "");
        sim_message("%3d %%\n* Accepted pulse with probability %s%3d %%\n", tim_percent(no_pulse), "    ",
                    tim_percent(accepted_pulse));
    }
    double k = params.confidence;
    sim_message("* Length of output 'pulse': mean=%10.1f st.dev.=%7.1f\n* For %3d", length, deviation,
                static_cast<int>(params.confidence_percent));
    // The interval is the length plus or minus confidence times deviation. For example, a length
    // of 10, a deviation of 2 and a confidence of 3 give a minimum of 4 and a maximum of 16.
    sim_message("%% min=%10.1f max=%10.1f\n", length - k * deviation, length + k * deviation);
}

void tim_report_deleted_pulse(Element* e, int pin, int a_pin, double a_time) {
    SimRun& run = sim_run();
    char out_name[64];
    char a_name[64];
    char b_name[64];
    elem_pin_name(e, out_name, sizeof out_name, pin);
    elem_pin_name(e, a_name, sizeof a_name, a_pin);
    // The second input is the pin currently being evaluated, and it is reported with the
    // scheduler's current time.
    elem_pin_name(e, b_name, sizeof b_name, run.current_pin);
    sim_message("**NOTE**  pulse at: %s", e->instance_name ? e->instance_name : "");
    sim_message(" pin: %s deleted (too short).\n", out_name);
    sim_message("%30s%s at time:", "The inputs are pin: ", a_name);
    sim_message(" %1.1lf and pin: %s at time: %1.1lf\n", tim_relative_time(a_time), b_name,
                tim_relative_time(sqs_now()));
}
