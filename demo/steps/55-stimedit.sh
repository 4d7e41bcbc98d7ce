#!/usr/bin/env bash
# The stimuli: stimedit draws the inputs of the design at the connector J1: CLK a clock of 9
# periods of 100 ns (low from 100, rising at 150, 250, ... 950), EN high throughout, CLR high
# until 200 (so that the first edge clears the counter) and low after. Saved as the stimuli
# "counter": counter.gsd for the editor, counter.et (connections) and counter.sif (the
# compiled program) for the simulator.
set -euo pipefail
source "$DEMO_DIR/check.sh"
rm -f counter.gsd counter.et counter.sif
# Device pixels (README, the stimuli editor's screen): backup NO; SIGNAL Add at the end of
# the list: CLK, EN, CLR (rows 2, 4, 6: y 661, 614, 568); GRID Pitch 50 and Snap on;
# TRANSITION Clock (its form: signal, periods, start time, both half-periods, OK); High on EN
# and CLR at 0; Low on CLR at 200 (time window 0 - 1000 ns over x 134 - 844); STIMULI Save
# current as "counter"; EXIT.
cat > stimedit.in <<'SCRIPT'
pick 706 421
pick 895 647
pick 895 535
pick 850 705
type CLK EN CLR
pick 895 599
pick 895 535
type 50
pick 82 754
pick 895 631
pick 895 407
pick 780 625
type CLK
pick 780 600
type 9
pick 780 576
type 100
pick 780 527
type 50
pick 780 502
type 50
pick 772 443
pick 895 519
pick 136 614
pick 136 568
pick 895 503
pick 276 568
snap stimedit.png
pick 895 663
pick 895 455
type counter
pick 895 711
SCRIPT
run_graphic stimedit.log stimedit.in stimedit
expect_file counter.gsd counter.et counter.sif
echo "--- counter.et:"
tr -d '\r' < counter.et
expect "stimuli connections" "1 1 CLK|2 2 EN|3 3 CLR" \
  "$(tr -d '\r' < counter.et | sed -n '/^%STIMULI CONNECTIONS/,${/^[0-9]* [0-9]* [A-Z]/p}' | paste -sd'|')"
