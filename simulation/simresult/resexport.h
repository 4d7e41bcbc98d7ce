// Make stimuli (502): the waveforms of the shown signals over the shown window written as a
// stimuli table "<name>.sti", for converters that turn them into stimuli of other tools.
//
// The table (lines end in CR LF, trailing blanks removed):
//   "/* LAST ACCESS: <date-time>       Kelvaroun 1.1", "CVT", "/*" three times,
//   "/* <i> = <name>" per exported signal, "/*         " with each signal's tens digit,
//   "/* Time    " with each units digit, an empty line, then one line per time: the time in
//   ns (mean + 0.5 cut to whole ns) right-aligned in columns 1 to 9, ": " and from column 12
//   one character per signal, its value after the transitions of that time ('0', '1', 'Z',
//   else 'X'); and "CVT END".
// The exported signals are the testpoints that are no buses (signals and component outputs),
// in display order. With more than 99 of them the digit lines keep one column per signal
// (the hundreds show in the numbered list only). A time above 999,999,999 ns does not fit
// its columns: such a table is refused.
#pragma once

#include <string>
#include <vector>

#include "simulation/simresult/resdisplay.h"

// The largest time the table's nine columns hold.
constexpr double RES_STI_LONGEST = 999999999.0;

// One exported signal: its name, its value at the window's start and its transitions inside
// the window, in time order.
struct ResExportTransition {
    double time;
    uint8_t value;     // the new value
};
struct ResExportSignal {
    std::string name;
    uint8_t start_value;
    std::vector<ResExportTransition> transitions;
};

// The table of the signals for a window ending at `stop` (the date-time text given). Empty
// when a transition's time passes RES_STI_LONGEST.
std::string resexport_table(const std::vector<ResExportSignal>& signals, double stop, const std::string& stamp);
// The exported signals of a display: its testpoints that are no buses over the shown window.
std::vector<ResExportSignal> resexport_signals(const ResDisplay& d);

// The menu handler: asks "Stimuli file = " (trimmed, cut at its first '.', lower-cased, ".sti"
// appended; empty: "No action......select new command.\n"), "\n%s already exists, supersede
// it?" for an existing file, then writes it ("\nProducing %s" ... " (OK)\n").
void res_make_stimuli();
