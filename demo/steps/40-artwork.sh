#!/usr/bin/env bash
# Artwork: the board that the layout editor saved turned into its manufacturing files in one
# pass (the design handed on, its parameters as the program offers them): the track plans
# of every layer, screen prints, masks, drill plans, the drill table and the drill tapes. The
# track plan of side C is printed by the laser plotter and decoded to a PNG; the drill tape is
# read back by gerbv, an outside reader of Excellon files.
set -euo pipefail
source "$DEMO_DIR/check.sh"
expect "design handed on (any case)" COUNTER "$(tr -d '\r' < def1.tmp | sed -n 2p | tr a-z A-Z)"
# Keep the design (key Y); on the parameter pages (row j of a page at y 582 - 32 j, NEXT at
# x 100, GO at x 420): page 1 the track plans of both sides (rows 0, 1) and of the supply
# layers 1 and 2 (3, 4), with the board outline (10) and a separate outline file (13); page 2 the screen prints (4, 5) and solder resists
# (7, 8); page 3 the drill plans (3, 4) and hole coordinate files (7, 8), Excellon in mm;
# then GO, and GO on the drill-table pages.
{
  echo 'key Y'
  printf 'pick 400 %d\n' 582 550 486 454 262 166
  echo 'pick 100 48'
  printf 'pick 400 %d\n' 454 422 358 326
  echo 'pick 100 48'
  printf 'pick 400 %d\n' 486 454 358 326
  echo 'snap artwork.png'
  echo 'pick 420 48'
  echo 'snap artwork-drills.png'
  echo 'pick 420 48'
} > artwork.in
rm -f counter.pba
run_graphic artwork.log artwork.in artwork
echo "--- artwork wrote:"
ls -1 counter.* | grep -v '\.\(pcb\|lib\|pin\|par\|sym\|mac\|sch\|pcs\|spc\|cif\|mf\|nx\|irp\|tnl\)$' | tr '\n' ' '
echo
for ext in trc trn tr1 tr2 prc prn src srn dpc dpn drt hoc hon doc brc; do expect_file "counter.$ext"; done

# The drill table, worked out from the board: 38 vias (one per "via" of demo/board.plan,
# hole 0.039 inch), the 4 holes of the two resistors (AX400, 0.035 inch) and the 92 holes of
# 0.039 inch of the other parts (three CONN4 of 4, four DIL14 and one DIL24). Sizes in the
# table's millimetres: hundredths cut, a last digit 9 or 4 rounded up: 0.039 inch (0.9906 mm)
# is 0.99 + 0.01 = 1.00, 0.035 inch (0.889 mm) stays 0.88.
echo "--- counter.doc:"
tr -d '\r' < counter.doc
expect "vias on the board plan" 38 "$(grep -c '^via' "$DEMO_DIR/board.plan")"
expect "drill table" "T01 1.00 38 T02 0.88 4 T03 1.00 92" \
  "$(tr -d '\r' < counter.doc | awk '/^T/ { sub(",", "", $7); printf "%s %s %s ", $1, $3, $7 }' | xargs)"
expect "holes on the drill tape counter.hoc" 134 "$(grep -c '^X' counter.hoc)"

# gerbv reads the drill tape back (Excellon, M71: hundredths of a millimetre) and writes the
# holes again in thousandths of an inch: the first via, made at (1.25, 0.80) inch on the
# board, lies at (1.55, 1.10) from the plots' origin at the corner of the reference marks
# (-0.3, -0.3).
rm -f gerbv.drl
gerbv -x drill -o gerbv.drl counter.hoc > gerbv.out 2>&1 || fail "gerbv could not read counter.hoc"
expect "holes that gerbv read" 134 "$(grep -c '^X' gerbv.drl)"
expect "gerbv's first hole" X001550Y001100 "$(grep -m1 '^X' gerbv.drl)"

# The track plans: the EURO board (6299 x 3937 mils) with its reference marks 0.3 inch beyond
# each edge, 6899 x 4537 mils, in artwork's millimetres 175.23 x 115.23 (175.2346 and 115.2398
# cut to hundredths), the height 4537 / 6899 = 0.65763 of the width.
for ext in trc trn tr1 tr2; do
  expect "the sheet of counter.$ext" "EURO 175.23 115.23 1.00000 0.65763" \
    "$(tr -d '\r' < "counter.$ext" | sed -n 's/^GKSM 500 //p')"
done

# The track plan of side C printed on the laser plotter: 175.23 mm at 150 dpi are 1035 dots
# across, 681 high, within the installed A4 printer's bitmap of 1550 x 1096 dots (in rows of 194
# bytes, 1552 dots). The few dots the plotter counts as lost are the pen's width beyond the
# reference marks that lie on the plot's edges.
rm -f lpt1.prn
printf '\ncounter.trc\nquit\n' | laserplot > laserplot-trc.out
expect_file lpt1.prn
expect "the printed track plan" "page 1: 1552 x 1096 dots at 150 dpi -> artwork-trc.png" \
  "$(pcldecode lpt1.prn artwork-trc.png | grep '^page')"
mv lpt1.prn counter-trc.prn
echo "--- counter.trc printed by laserplot: counter-trc.prn, $(wc -c < counter-trc.prn) bytes of PCL" \
  "(artwork-trc.png)"
