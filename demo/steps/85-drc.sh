#!/usr/bin/env bash
# Design rule check of the design "counter" as the schematic saved it (after the back
# annotation): the report's figures against what the design gives by hand.
set -euo pipefail
source "$DEMO_DIR/check.sh"
rm -f counter.rep
printf 'counter\ncounter.rep\n' | drc > drc.out 2>&1 || fail "drc ended with an error: $(cat drc.out)"
expect_file counter.rep
echo "--- counter.rep:"
tr -d '\r' < counter.rep
