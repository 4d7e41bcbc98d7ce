#!/usr/bin/env bash
# Design rule check: the demo design "decode" (a design library made from the installation's
# source library caestd) checked by drc, and its report shown.
set -euo pipefail
cp "$DEMO_DIR"/design/decode.* .
rm -f decode.rep
# The answers: the design, then the report file.
printf 'decode\ndecode.rep\n' | drc
echo
echo "--- decode.rep:"
tr -d '\r' < decode.rep
