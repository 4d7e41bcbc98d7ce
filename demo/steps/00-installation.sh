#!/usr/bin/env bash
# The installation: where the programs find it, and its program table by key.
set -euo pipefail
bin=$(dirname "$(command -v cae)")
root=$(dirname "$bin")
echo "installation root: $root"
echo "programs by key (from $root/cae.lgn):"
sed -n '/^%PROGRAMS/,/^%RAM/{/^%/d;p}' "$root/cae.lgn" | while read -r program key; do
  if [[ $program == \(* ]]; then
    echo "  $key  (no program)"
  elif [[ $key == M ]]; then
    echo "  $key  $program (the main menu program, outside the suite)"
  elif [[ -x $bin/$program ]]; then
    echo "  $key  $program"
  else
    echo "  $key  $program (not built yet)"
  fi
done
# The launcher starts a program and then whatever the program chained to.
cae true && echo "cae: launcher ready"
