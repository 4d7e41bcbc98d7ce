// The statistics file <design>.sta and the message file <design>.mes of a run, and the end
// of a run's output: final reports, the last result header and the statistics.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Names the message file <design>.mes and installs the run's message hook. The file is
// created (emptied) with its header on the first message; a message after it was closed
// is appended. Fatal "TVK612  Unable to open output file: %s" when it cannot be created.
void sim_message_file_open();
// Writes what is pending and closes the message file.
void sim_message_file_close();

// Creates the statistics file <design>.sta for the end of the run. Fatal
// "TVK613  Can not create <design>.sta".
void sim_statistics_create();
// Closes the statistics file unwritten (a run given up; tests).
void sim_statistics_close();

// The connections that were never initiated: no transition of the net has taken place at
// its pin 1 (towards its first receiver, or at the pin itself when it has none), nor, on a
// net that hands its driver's transitions straight to its receivers (a single-driver net
// that is not CMOS, without connection delay), has such a transition reached it. A net
// whose last transition is still pending at the end stays initiated by the earlier ones.
// With names, the instance names of those connections are added in network order.
int32_t sim_connections_not_initiated(std::vector<std::string>* names);

// The end of a run's output, in this order: every IC's final report, the result header of
// status 2, the statistics file, then the message file and the parameter file are closed.
// The final reports come first so that what they write reaches the message file and what
// they count reaches the statistics.
void elem_write_statistics();
