#!/usr/bin/env bash
# The schematic: the design "counter" drawn by the schematic editor from its netlist
# (demo/design/counter.tnl: INPUT / OUTPUT, Read netlist), its page dumped as a picture file
# (Dump current page, with the heading), and saved by EXIT as the design library "counter".
# The page dump is then printed by the laser plotter and decoded to a PNG.
set -euo pipefail
source "$DEMO_DIR/check.sh"
cp "$DEMO_DIR/design/counter.tnl" "$DEMO_DIR/design/count.jed" .
rm -f counter.* 2>/dev/null || true
cp "$DEMO_DIR/design/counter.tnl" .
{
  echo 'pick 761 454'                   # continuous backup: NO
  menu_pick 1500                        # INPUT / OUTPUT
  menu_pick 1200                        # Read netlist
  echo 'type counter.tnl'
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
no_line schematic.log 'Error near line|not in library|Syntax error|Can.t' "the import"

for ext in lib pin par sym mac sch pcs spc; do expect_file "counter.$ext"; done
# The design library's index of its own types names the design's root and the types used.
expect_file counter.mf
echo "--- counter.mf, its head:"
head -3 counter.mf
