#!/usr/bin/env bash
# The layout: pcblayout fetches the design "counter" that the schematic handed on, places
# its ten components, routes its seventeen nets with CONNECTION Make (stubs on side N, trunks
# on side C, vias between), adds a ground plane and the board's title in the silk screen
# (demo/board.plan, turned into picks by demo/board.awk). POWER PLANES makes the inner
# layers 1 and 2 the 5 V and 0 V supply layers; the rats nest then finds no net left to join
# and ties the supply pins to those layers, Cleanup sets the bookkeeping straight, and the
# space violation report, Conn. status and the power connections report show a complete
# board. EXIT saves counter.pcb.
set -euo pipefail
source "$DEMO_DIR/check.sh"
expect "design handed on by the schematic" COUNTER "$(tr -d '\r' < def1.tmp | sed -n 2p)"
rm -f "$(dos_name counter.pcb)" space.rpt conn.rpt power.rpt
{
  echo 'pick 705 420'                            # continuous backup: NO
  awk -f "$DEMO_DIR/board.awk" "$DEMO_DIR/board.plan"
  menu_pick 2150                                 # POWER PLANES: layer 1 at 5 V, layer 2 at 0 V
  echo 'pick 465 319'
  echo 'type 5'
  echo 'pick 465 287'
  echo 'type 0'
  echo 'pick 206 89'
  menu_pick 1750                                 # CONNECTION
  menu_pick 750                                  # Rats nest: all nets, internal connections
  echo 'key Y'                                   # allowed, not double sided
  echo 'key Y'
  echo 'key N'
  menu_pick 550                                  # Cleanup: the full check, all tracks
  echo 'key Y'
  echo 'key Y'
  echo 'snap pcblayout.png'
  menu_pick 1550                                 # CHECKING
  menu_pick 1350                                 # Space violation: all, no colour, space.rpt
  echo 'type A'
  echo 'key N'
  echo 'key N'
  echo 'type space.rpt'
  menu_pick 1200                                 # Conn. status: no colour, conn.rpt
  echo 'key N'
  echo 'key N'
  echo 'type conn.rpt'
  menu_pick 1150                                 # Power connections: both voltages, no
  echo 'key N'                                   # colour, power.rpt
  echo 'key N'
  echo 'key N'
  echo 'type power.rpt'
  menu_pick 1900                                 # EXIT: save (Y) as "counter" (Y)
  echo 'key Y'
  echo 'key Y'
} > pcblayout.in
run_graphic pcblayout.log pcblayout.in pcblayout
echo "--- what pcblayout said (the last lines):"
tr -d '\r' < pcblayout.log | sed '/^$/d' | tail -25
expect_file "$(dos_name counter.pcb)" space.rpt conn.rpt
# Every net routed by hand: the rats nest processes the seventeen networks and adds nothing.
expect_line pcblayout.log '^ +17 networks\.$' "the rats nest"
expect_line pcblayout.log '^ +0 New connections\.$' "the rats nest"
# The supplies go to the voltage layers: pads 14 (5 V) and 7 (0 V) of the four 74LS parts, the
# connector pins of VCC (J3.1) and GND (J1.4): ten ties.
expect_line pcblayout.log '^ +10 Internal supply connections\.$' "the rats nest"
no_line pcblayout.log 'Loop detected|label conflict|Voltage rail conflict|Some nets may be missing' "the rats nest"
echo "--- space.rpt:"
tr -d '\r' < space.rpt | sed '/^$/d'
expect_line space.rpt '^Track spacing OK\.$'
no_line space.rpt 'too close to|Not tested'
echo "--- conn.rpt:"
tr -d '\r' < conn.rpt | sed '/^$/d'
expect_line conn.rpt '^No floating track ends detected\.$'
expect_line conn.rpt '^No unconnected track ends detected\.$'
# The elements are numbered in the order of placement (P1 J1, P2 J3, ... P6 U5, P7 U1, P8 U2,
# P9 U3).
echo "--- power.rpt:"
tr -d '\r' < power.rpt | sed '/^$/d'
expect_line power.rpt '^1  at 5 Volts is connected to : P2,1 P6,14 P7,14 P8,14 P9,14 *$'
expect_line power.rpt '^2  at 0 Volts is connected to : P1,4 P6,7 P7,7 P8,7 P9,7 *$'
# The board holds what the plan made: ten components, the 38 vias of its "via" lines, the
# ground plane and the silk text.
board=$(boarddump "$(dos_name counter.pcb)")
expect "components, vias, planes and texts on the board" "P10 V38 G1 L1" \
  "$(echo "$board" | awk '/^element/ { n[substr($2, 1, 1)]++ } END { printf "P%d V%d G%d L%d", n["P"], n["V"], n["G"], n["L"] }')"
expect "the silk text" 'COUNTER DEMO BOARD' "$(echo "$board" | sed -n 's/^element L.* text "\([^"]*\)".*/\1/p')"
# GROUND PLANE Connect -all tied what lies inside the plane (3200 - 6100 by 150 - 1300): only the
# GND via at (3300, 300), whose connection words (28 - 31) then name the plane's record.
expect "ground plane records among the connection words of the GND via in it" 1 \
  "$(echo "$board" | awk '
      /^element G[0-9]+ .* label "GND" +plane/ { plane = substr($4, 2) }
      /^element V/ { via = ($0 ~ /origin \(3300,300\)/) ? $4 : "" }
      via != "" && $1 == via && $2 == "0:" { inrec = 1 }
      inrec && $1 == "24:" { for (i = 6; i <= 9; i++) words[n++] = $i; inrec = 0; via = "" }
      END { for (i = 0; i < n; i++) if (plane != "" && words[i] == plane) tied++; print tied + 0 }')"
