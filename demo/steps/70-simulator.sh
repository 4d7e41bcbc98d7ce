#!/usr/bin/env bash
# The simulator's run of the demo design, started in the step before through NXTPRG2.BAT:
# its result (demo.sir, text form: five header records, then one record per transition),
# its statistics and, when anything was reported, its messages. The result analysis reads
# them.
set -euo pipefail
if [[ ! -f demo.sir ]]; then
  echo "simulator: no result demo.sir (the run did not take place)"
  exit 1
fi
records=$(( $(wc -c < demo.sir) / 82 ))
echo "simulator: demo.sir holds $records records of 80 columns (header, transitions, trailer)"
echo "--- demo.sir, the header:"
tr -d '\r' < demo.sir | head -5
echo "--- demo.sir, the last transitions (the stimuli A and B, the NAND U1, the inverter U2):"
tr -d '\r' < demo.sir | head -n -1 | tail -10
echo "--- demo.sta (the statistics):"
tr -d '\r' < demo.sta
if [[ -f demo.mes ]]; then
  echo "--- demo.mes (the messages):"
  tr -d '\r' < demo.mes
else
  echo "--- demo.mes: none (nothing was reported)"
fi
