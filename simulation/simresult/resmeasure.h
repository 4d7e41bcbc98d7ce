// The measurements on the timing diagram: Show time (101), Measure time (102), Trace event
// (103), Show distrib. (104) and Time margin (401). Each picks transitions in the diagram
// (respick.h), prints or draws its answer, and repeats until another menu item is picked.
#pragma once

#include <string>

// The text of Show time for a transition's mean time (ns from the run's start), the variance
// of its time and the run's quality quantile: "Mean time: %-1.2f    +/- : " with the mean,
// then "%-1.2f   (St.dev: %-1.2f)\n" with quantile x sigma and sigma.
std::string resmeasure_show_time_text(double mean, double variance, double quantile);
// The text of Measure time: "Time diff: %-1.2f,   St.dev: %-1.2f\n" with the second mean time
// minus the first and the deviation of the difference.
std::string resmeasure_difference_text(double difference, double deviation);
// The deviation of the difference of the transitions in two records of the loaded result
// (their cause chains, res_difference_deviation).
double resmeasure_deviation(int record_a, int record_b);

// The points of Show distrib.'s curve over a row (25 points for z = -3 .. 3 in steps of 0.25:
// x = xm + z sigma scale, y = base + P exp(-z^2 / 2)): 50 coordinates.
void resmeasure_curve(double xm, double sigma, double scale, double base, int pitch, float out[50]);

// The menu handlers.
void res_show_time();
void res_measure_time();
void res_trace_event();
void res_show_distribution();
void res_time_margin();
