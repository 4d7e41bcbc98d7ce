#!/usr/bin/env bash
# PROM data: a small decoder table entered with promgen, then a key choice with askyn.
set -euo pipefail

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

code=0
printf 'n' | askyn YN /i || code=$?
echo "askyn YN /i, key n: exit code $code"
