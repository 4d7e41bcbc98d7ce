// The reports of the timing: corrections of transitions already in the past, races at an
// IC's inputs, and notes of pulses deleted as too short. They go to the message file
// (through the run's message hook) and never stop a run.
#pragma once

struct Element;

// Counts a correction and reports it (corrections switch): the transition to `level` at
// the pin with its mean time and variance, and where it should have occurred.
void elem_report_correction(Element* e, int pin, int level, double mean, double variance,
                            double new_mean, double new_variance);
// Writes a race report: the inputs x_pin and trigger_pin, the output, and with
// with_pulse the probabilities of no pulse and of an accepted pulse; then the length of
// the output pulse with its deviation and the interval at the run's confidence.
void elem_report_race(Element* e, int x_pin, int trigger_pin, int output_pin, bool with_pulse,
                      double no_pulse, double accepted_pulse, double length, double deviation);
// Writes the note of a pulse at output `pin` deleted as too short: the input a_pin with
// the time of its transition, and the current input with the time now.
void tim_report_deleted_pulse(Element* e, int pin, int a_pin, double a_time);

// A time relative to the end of settling, as every report prints it.
double tim_relative_time(double time);
// A probability as a whole percentage (0 for a negative or NaN probability, at most 100).
int tim_percent(double probability);
