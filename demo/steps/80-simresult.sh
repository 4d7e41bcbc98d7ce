#!/usr/bin/env bash
# Result analysis: simresult loads the simulator's result of the design "counter", shows its
# statistics, draws the timing diagram of the counter's nets, measures the delay of the PAL
# from a clock edge, traces the cause of a decoder output's fall, exports the diagram as a
# stimuli table (counter.sti) and saves it as a picture file, which laserplot prints.
set -euo pipefail
source "$DEMO_DIR/check.sh"
rm -f counter.sti counter.pic
# Device pixels (README, simresult): the design handed on (Enter), the statistics (Enter);
# Select signals, Insert signal; the diagram then runs from x 86 (0 ns) to 998 (1000 ns),
# its rows 40 pixels apart from CLK at y 690. Logic & timing: Measure time from the rise of
# CLK at 250 ns (x 314) to the rise of CNT0 after it (x 333); Trace event on the fall of Y3N
# at 478 ns (x 524, y 340). Special in/out: Make stimuli, Save diagram; QUIT.
cat > simresult.in <<'SCRIPT'
type
snap simresult-statistics.png
type
pick 452 21
pick 647 21
type CLK, CNT0, CNT1, FULL, CARRY, OVF, Y0N, Y1N, Y2N, Y3N
pick 367 21
pick 729 21
pick 314 690
pick 333 650
pick 812 21
pick 524 340
snap simresult.png
pick 197 21
pick 729 21
type counter
pick 647 21
type counter.pic
pick 112 21
SCRIPT
run_graphic simresult.log simresult.in simresult
echo "--- what simresult said (from the measurement on):"
tr -d '\r' < simresult.log | sed -n '/^Time diff/,$p'

# The PAL's delay from CLK to a registered output, rising: the library's mean of 15.0 ns
# (st. dev. 1.5) derated for the high temperature by 1 + 0.10, no load step, and the 0.3 ns of
# the CLK connection (average wire length 5): 15.0 x 1.10 + 0.3 = 16.8 ns.
expect_line simresult.log '^Time diff: 16\.80, +St\.dev: 1\.50$' "the measured CLK to CNT0 delay"
# Y3N falls when the count goes from 2 to 3: CNT0 rises (the PAL, U3 after the renaming,
# pin 16), caused by the clock edge at 450 ns.
expect "the traced chain" "Y3N<-CNT0<-CLK" \
  "$(tr -d '\r' < simresult.log | awk '/^ *(The transition|caused by)/ { print $NF == "ns" ? $(NF - 3) : $NF }' |
     paste -sd'<' | sed 's/</<-/g')"

# The stimuli table: the levels of CLK CNT0 CNT1 FULL CARRY OVF Y0N Y1N Y2N Y3N at each fall of
# CLK (200, 300, ... 900; a line holds the levels after that time's transitions, so CLK is 0),
# half a period after the rising edge the counter takes. The first edge (150) clears the counter,
# every further one counts; FULL is 1 at the count 3, CARRY after the edge that leaves 3,
# OVF (the flip-flop U1 on CARRY) one edge later; Yn is 0 at the count n.
expect_file counter.sti counter.pic
expected="200:00000X0111 300:0100001011 400:0010001101 500:0111001110 600:0000100111 700:0100011011 800:0010001101 900:0111001110"
expect "the counter before each clock edge" "$expected" \
  "$(tr -d '\r' < counter.sti | awk '$1 ~ /^[2-9]00:$/ { print $1 $2 }' | xargs)"

# The diagram (its header: an A4 sheet of 292 mm across, 0.75 of that high, so 219 mm) is
# larger than the printable area of the installation's printer settings, and higher than an
# A4 page: it is printed on the A3 printer's settings, as the schematic's page is.
print_on_a3 counter.pic simresult-diagram.png counter-pic.prn "the printed diagram"
echo "--- the timing diagram printed by laserplot: counter-pic.prn (simresult-diagram.png)"
