#!/usr/bin/env bash
# The layout: pcblayout fetches the design "counter" that the schematic handed on, places
# its ten components, routes its seventeen nets with CONNECTION Make (stubs on side N, trunks
# on side C, vias between), adds a ground plane and the board's title in the silk screen
# (demo/board.plan, turned into picks by demo/board.awk); the rats nest then finds nothing
# left to join, Cleanup sets the bookkeeping straight, and the space violation report and
# Conn. status show a complete board. EXIT saves counter.pcb.
set -euo pipefail
source "$DEMO_DIR/check.sh"
expect "design handed on by the schematic" COUNTER "$(tr -d '\r' < def1.tmp | sed -n 2p)"
rm -f "$(dos_name counter.pcb)" space.rpt conn.rpt
{
  echo 'pick 705 420'                            # continuous backup: NO
  awk -f "$DEMO_DIR/board.awk" "$DEMO_DIR/board.plan"
  menu_pick 1750                                 # CONNECTION
  menu_pick 750                                  # Rats nest: all nets, not double sided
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
no_line pcblayout.log 'Loop detected|label conflict|Voltage rail conflict|Some nets may be missing' "the rats nest"
echo "--- space.rpt:"
tr -d '\r' < space.rpt | sed '/^$/d'
expect_line space.rpt '^Track spacing OK\.$'
no_line space.rpt 'too close to|Not tested'
echo "--- conn.rpt:"
tr -d '\r' < conn.rpt | sed '/^$/d'
expect_line conn.rpt '^No floating track ends detected\.$'
expect_line conn.rpt '^No unconnected track ends detected\.$'
# The board holds what the plan made: ten components, the 38 vias of its "via" lines, the
# ground plane and the silk text.
board=$(boarddump "$(dos_name counter.pcb)")
expect "components, vias, planes and texts on the board" "P10 V38 G1 L1" \
  "$(echo "$board" | awk '/^element/ { n[substr($2, 1, 1)]++ } END { printf "P%d V%d G%d L%d", n["P"], n["V"], n["G"], n["L"] }')"
expect "the silk text" 'COUNTER DEMO BOARD' "$(echo "$board" | sed -n 's/^element L.* text "\([^"]*\)".*/\1/p')"
