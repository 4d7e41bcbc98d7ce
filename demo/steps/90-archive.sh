#!/usr/bin/env bash
# The design archive: the design's files as they are at this point of the demo (design
# library, board, defaults, the PROM content) stored as a version, listed, then retrieved
# into a fresh folder and compared with the originals.
set -euo pipefail

# The design that the programs before handed on, else the PROM demo's name.
design=decode
if [[ -f def1.tmp ]]; then
  named=$(tr -d '\r' < def1.tmp | sed -n '/^%DESIGN/{n;p;q}')
  if [[ -n $named && $named != '<unspec>' && $named != %* ]]; then design=${named%%.*}; fi
fi
further=''
[[ -f decode.prm ]] && further='decode.prm'

echo "archive: storing design $design (level All) with further files: ${further:-none}"
printf '%s\n' "$design" ARC all V1 'Demo design$' 'First archived version$' $further '' \
  DIR INS '' EXI | archive
echo
arc=$(ls | grep -i "^$design\.arc$")
echo "--- $arc:"
head -20 "$arc" | tr -d '\r'
echo "..."

rm -rf restored
mkdir restored
cp "$arc" restored/
(cd restored && printf '%s\n' "$design" RET V1 EXI | archive)
echo
echo "--- retrieved files compared with the originals:"
for f in restored/*; do
  name=$(basename "$f")
  case $name in *.arc|*.ARC|def1.tmp|cae.err) continue ;; esac
  original=$(ls | grep -ix "$name")
  if cmp -s "$f" "$original"; then
    echo "  $name: identical"
  elif diff -q <(sed 's/ *\r$//' "$f") <(sed 's/ *\r$//' "$original") >/dev/null; then
    echo "  $name: same lines (kept as text)"
  else
    echo "  $name: DIFFERS" >&2
    exit 1
  fi
done
