#!/usr/bin/env bash
# A programmable part at work: the demo design "decode" holds U4, a PAL20R4 of caestd whose
# fuses come from the JEDEC file count.jed (a two-bit counter: CNT1 CNT0 count at the rising
# CLK while A0 is 1, A1 clears them, CARRY is the carry out of 3, FULL is 1 while the count
# is 3). Its stimuli (decode.et, decode.sif: CLK every 100 ns, A1 clearing until 150) come
# with the design. The run is set up and started as in step 60, then U4's output changes
# are listed from the result.
set -euo pipefail
cp "$DEMO_DIR"/design/decode.* "$DEMO_DIR"/design/count.jed .

# The simcontrol form of step 60 with the design "decode".
bash "$DEMO_DIR"/simcontrol-form.sh decode > palcounter.in
rm -f NXTPRG2.BAT decode.sir
# The run hands "decode" on; the steps after this one go on with the design handed on before.
[[ -f def1.tmp ]] && cp def1.tmp palcounter.def
code=0
CAE_INPUT=palcounter.in cae simcontrol > palcounter.log 2>&1 || code=$?
if [[ -f palcounter.def ]]; then mv palcounter.def def1.tmp; fi
echo "cae simcontrol (design decode): exit code $code"
if [[ ! -f decode.sir ]]; then
  echo "simulator: no result decode.sir"
  cat palcounter.log
  exit 1
fi
echo "--- decode.xr, U4's line:"
tr -d '\r' < decode.xr | grep ' U4 '
# Result records (80 columns): the source word in columns 8-17 (output pin x 2^23 +
# element), the level word in 18-27 (the new level in bits 28-31), the mean time in 70-79; a
# trailer record has a blank in column 17. U4's outputs reach the nets CNT0, CNT1, CARRY and
# FULL, whose element numbers follow the components in the network file's order.
tr -d '\r' < decode.xr | awk '
  /^%NETWORK DEFINITION/ { getline; number = $1 - $2; next }
  number && $2 == "CONNECTION" { print ++number, $1 }
  /^%/ { number = 0 }
' > palcounter.nets
start=$(tr -d '\r' < decode.sir | sed -n 4p | awk '{print $2}')
echo "--- the counter's nets (times since the start of the run at $start ns):"
tr -d '\r' < decode.sir | awk -v start="$start" '
  FNR == NR { name[$1] = $2; next }
  FNR > 5 && substr($0, 17, 1) != " " {
    net = name[substr($0, 8, 10) % 8388608]
    if (net !~ /^(CNT0|CNT1|CARRY|FULL)$/) next
    level = int(substr($0, 18, 10) / 268435456)
    printf "  %8.1f  %-5s -> %s\n", substr($0, 70, 10) - start, net, level == 2 ? "X" : level
  }' palcounter.nets -
