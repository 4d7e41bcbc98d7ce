#!/usr/bin/env bash
# Back annotation: COMPONENT Rename all numbers the board's components anew in reading order
# (by type, left to right, top to bottom, columns first) and EXIT saves the board and appends
# the renames to counter.irp; the schematic then fetches the design, reads the renames with
# INPUT / OUTPUT Back annotation and saves the design library again.
set -euo pipefail
source "$DEMO_DIR/check.sh"
rm -f "$(dos_name counter.irp)"
{
  echo 'pick 705 420'                            # continuous backup: NO
  menu_pick 1800                                 # COMPONENT, -all: by type, left to right,
  menu_pick 1050 3001.818                        # top to bottom, not rows first
  echo 'key Y'
  echo 'key Y'
  echo 'key Y'
  echo 'key N'
  echo 'snap pcblayout-renamed.png'
  menu_pick 1900                                 # EXIT: save as "counter"
  echo 'key Y'
  echo 'key Y'
} > rename.in
run_graphic rename.log rename.in pcblayout
irp=$(dos_name counter.irp)
expect_file "$irp"
echo "--- $irp:"
cat "$irp"
# Reading order, columns first (bands of 180 mils across, from the left): U5 at x 1.05 inch,
# U1 at 1.85, the PAL U4 at 2.0, U2 at 2.65, U3 at 3.45; J3 at 0.4, J1 at 2.0, J2 at 4.45;
# R2 at 0.9, R1 at 2.1.
expect "renames recorded for the schematic" \
  "J1>J2 J2>J3 J3>J1 R1>R2 R2>R1 U1>U2 U2>U4 U3>U5 U4>U3 U5>U1" \
  "$(awk '/^\.REN_COM/ { on = 1; next } /^\./ { on = 0 } on && NF == 2 { print $1 ">" $2 }' "$irp" | sort | xargs)"

{
  echo 'pick 761 454'                            # continuous backup: NO
  menu_pick 2300                                 # FETCH DESIGN: the design handed on (Y)
  echo 'key Y'
  menu_pick 1500                                 # INPUT / OUTPUT, Back annotation of
  menu_pick 1250                                 # counter.irp (Y)
  echo 'key Y'
  menu_pick 2250 2976.636                        # Redraw
  echo 'snap schematic-renamed.png'
  menu_pick 2150                                 # EXIT: save (Y) as the design handed on (Y),
  echo 'key Y'                                   # superseding the library (Y); counter.irp
  echo 'key Y'                                   # is kept (N to deleting it)
  echo 'key Y'
  echo 'key N'
} > backanno.in
run_graphic backanno.log backanno.in schematic
echo "--- what the schematic said:"
tr -d '\r' < backanno.log | sed '/^$/d'
# The saved top level names its components anew, each with its type.
expect "components of the saved design after the back annotation" \
  "J1:CONN4 J2:CONN4 J3:CONN4 R1:RESISTOR R2:RESISTOR U1:74LS74 U2:74LS04 U3:PAL20R4 U4:74LS00 U5:74LS00" \
  "$(tr -d '\r' < counter.mac | tr -s ' \n' '  ' | grep -o '[JRU][0-9]* [0-9A-Z]* caestd' | awk '{ print $1 ":" $2 }' |
     sort | xargs)"
