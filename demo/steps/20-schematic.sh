#!/usr/bin/env bash
# The schematic: the design "counter" drawn by the schematic editor from its netlist
# (demo/design/counter.tnl: INPUT / OUTPUT, Read netlist), its page dumped as a picture file
# (Dump current page, with the heading), and saved by EXIT as the design library "counter".
# The page dump is then printed by the laser plotter and decoded to a PNG.
set -euo pipefail
source "$DEMO_DIR/check.sh"
cp "$DEMO_DIR/design/counter.tnl" "$DEMO_DIR/design/count.jed" .
rm -f def1.tmp counter.{lib,pin,par,sym,mac,sch,pcs,cif,spc,mf}
{
  echo 'pick 761 454'                   # continuous backup: NO
  menu_pick 1500                        # INPUT / OUTPUT
  menu_pick 1200                        # Read netlist
  echo 'type counter.tnl'
  menu_pick 2250 2976.636              # Redraw: the page built again from the design
  echo 'snap schematic.png'
  menu_pick 1400                        # Dump current page
  echo 'key Y'                          # with the heading
  echo 'type counter.mf'
  menu_pick 2150                        # EXIT: save (Y) as the design "counter"
  echo 'key Y'
  echo 'type counter'
} > schematic.in
run_graphic schematic.log schematic.in schematic
echo "schematic: read counter.tnl, dumped the page to counter.mf, saved the design library counter"
echo "--- what the schematic said:"
tr -d '\r' < schematic.log | sed '/^$/d'
no_line schematic.log 'Error near line|not in library|Syntax error|WARNING' "the import"

for ext in lib pin par sym mac sch pcs spc; do expect_file "counter.$ext"; done
# The macro entry of the design's top level counts its components and signals.
expect "components and signals of the top level" "10 17" \
  "$(tr -d '\r' < counter.mac | awk '/^#/ && !done { print $3, $4; done = 1 }')"

# The page dump: the identities of the parts drawn on page 1 (13 parts of 10 components:
# two inverters of U1, two NAND gates each of U2 and U3, one flip-flop of U5).
expect_file counter.mf
expect "parts on the dumped page" "J1 J2 J3 R1 R2 U1/1 U1/2 U2/1 U2/2 U3/1 U3/2 U4 U5/1" \
  "$(tr -d '\r' < counter.mf | awk '$1 == "GKSM" && $2 == 13 && $NF ~ /^[JRU][0-9]+(\/[0-9]+)?$/ { print $NF }' |
     sort | xargs)"
# The page is an A3 sheet: it is printed on the A3 printer's settings, then decoded.
print_on_a3 counter.mf schematic-page.png counter-page.prn "the printed page"
echo "--- the page dump printed by laserplot: counter-page.prn, $(wc -c < counter-page.prn) bytes of PCL" \
  "(schematic-page.png)"
