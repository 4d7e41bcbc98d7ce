#!/usr/bin/env bash
# Design rule check of the design "counter" as the schematic saved it (after the back
# annotation): the report's figures against what the design gives by hand.
set -euo pipefail
source "$DEMO_DIR/check.sh"
rm -f counter.rep
printf 'counter\ncounter.rep\n' | drc > drc.out 2>&1 || fail "drc ended with an error: $(cat drc.out)"
expect_file counter.rep
echo "--- counter.rep:"
tr -d '\r' < counter.rep

rep() { tr -d '\r' < counter.rep; }
# Check 1: the unconnected pins are the flip-flop's QN (U1.6) and the PAL's (U3) unused
# inputs I3-I16 (pins 4-11, 14, 15, 20-23).
expect "unconnected pins" "U1.6 U3.4 U3.5 U3.6 U3.7 U3.8 U3.9 U3.10 U3.11 U3.14 U3.15 U3.20 U3.21 U3.22 U3.23" \
  "$(rep | sed -n '/^Check 1/,/^Check 2/p' | awk 'NF == 3 && $1 ~ /^U/ { print $1 "." $3 }' | xargs)"
# Check 2: the parts not drawn: the second flip-flop of U1, four inverters of U2, two gates
# each of U4 and U5.
expect "unused parts" "U1.2 U2.3 U2.4 U2.5 U2.6 U4.3 U4.4 U5.3 U5.4" \
  "$(rep | sed -n '/^Check 2/,/^Check 3/p' | awk 'NF == 3 && $1 ~ /^U/ { print $1 "." $3 }' | xargs)"
# Check 3: 74LS00 8 mW twice, 74LS04 12, 74LS74 20, PAL20R4 90; the connectors and the
# resistors give none.
expect_line counter.rep '^Total estimated power dissipation = 138 mW$'
expect_line counter.rep '^ 5 components have unspecified power dissipation$'
# Check 4: the nets driven only from the connectors and the resistors have no driver.
expect "nets without a driver" "CLK EN CLR GND VCC PULL" \
  "$(rep | awk '/ has no driver\.$/ { print $1 }' | xargs)"
expect_line counter.rep '^No mixed outputs\.$'
expect_line counter.rep '^Number of components = +10$'
expect_line counter.rep '^Number of connections = +17$'
