#!/usr/bin/env bash
# Prints the input script that fills in the simcontrol form for a run of a design and starts
# it: simcontrol-form.sh <design> [<screen shot>]. Picks in device pixels of the 1024 x 768
# screen (README, "simcontrol"): Design, Simulated time (1000), Quality factor (99),
# Queuelength (100), Notes YES, Temperature High, Average wirelength (5), RUN; the screen
# shot, when named, is taken just before RUN.
set -euo pipefail
design=${1:?usage: simcontrol-form.sh <design> [<screen shot>]}
printf '%s\n' 'pick 264 634' "type $design" 'pick 264 614' 'type 1000' 'pick 264 595' 'type 99' \
  'pick 775 634' 'type 100' 'pick 775 557' 'pick 687 309' 'pick 254 122' 'type 5'
if [[ -n ${2:-} ]]; then echo "snap $2"; fi
echo 'pick 889 308'
