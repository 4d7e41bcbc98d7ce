#!/usr/bin/env bash
# PROM data: a small decoder table entered with promgen, then a key choice with askyn.
set -euo pipefail
source "$DEMO_DIR/check.sh"

# The answers, one a line: file name, 16 words, hexadecimal addresses and data, 8 bits;
# then the words 0 to 7, zeros from 8 to f, a list of words 1 to e, and exit.
answers='decode.prm
16
y
y
8
01
02
04
08
10
20
40
80
-f 0
-f p
exit'
echo "promgen answers: $(echo "$answers" | tr '\n' ' ')"
rm -f decode.prm
printf '%s\n' "$answers" | promgen
echo
echo "--- decode.prm (one word per line, then the end record):"
tr -d '\r' < decode.prm
# The PROM file worked out by hand: 16 records of 8 binary digits, most significant bit first
# (word a of 0 to 7 has bit a set, words 8 to f are 0), then the end record "%&" padded to 8
# characters, every record ended by CR LF.
{
  for w in 00000001 00000010 00000100 00001000 00010000 00100000 01000000 10000000; do printf '%s\r\n' "$w"; done
  for a in 8 9 a b c d e f; do printf '00000000\r\n'; done
  printf '%%&      \r\n'
} > decode.expected
cmp -s decode.expected decode.prm || fail "decode.prm differs from the words entered: $(cmp decode.expected decode.prm 2>&1)"
echo "  ok: decode.prm holds the 16 words entered and the end record"

# askyn ends with the position of the key in its list: n is the second of YN, case ignored.
code=0
printf 'n' | askyn YN /i || code=$?
expect "askyn YN /i, key n: exit code" 1 "$code"
