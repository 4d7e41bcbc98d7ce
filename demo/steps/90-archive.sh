#!/usr/bin/env bash
# The design archive: every file of the design "counter" stored as a version (level All, its
# comments, the JEDEC file that U3's special data names, and every further file the flow
# made of the design), listed; then the working files are deleted, the version is
# retrieved, and each file is compared with the copy taken before.
set -euo pipefail
source "$DEMO_DIR/check.sh"
rm -rf before
mkdir before
arc=$(dos_name counter.arc)
rm -f "$arc"
files=$(ls | grep -i '^counter\.' | grep -iv '\.arc$' | sort)
further=$(ls | grep -i '^counter\.' | grep -iv '\.\(arc\|lib\|pin\|par\|sym\|mac\|sch\|pcs\|cif\|spc\|sti\|dim\|pcb\|nx\|ed\|et\|log\|mes\|sir\|sta\|xr\)$' | sort)
cp $files count.jed before/
count=$(echo $files | wc -w)
echo "archive: storing $count files of the design and count.jed"
printf '%s\n' counter ARC all V1 'The counter of the main job$' 'Routed, simulated, checked$' $further '' \
  DIR EXI | archive > archive-store.out 2>&1 || fail "archive ARC ended with an error: $(tail -5 archive-store.out)"
arc=$(dos_name counter.arc)
expect_file "$arc"
echo "--- $arc, its directory and the headers of the files kept:"
tr -d '\r' < "$arc" | grep -E '^(LAST ACCESS|V1 |&&&&&)' | cut -c1-60
expect "files kept in version V1" "$((count + 1))" "$(tr -d '\r' < "$arc" | grep -c '^&&&&& ')"

rm -f $files count.jed
printf '%s\n' counter RET V1 EXI | archive > archive-restore.out 2>&1 ||
  fail "archive RET ended with an error: $(tail -5 archive-restore.out)"
echo "--- the retrieved files compared with the copies taken before:"
# Files kept packed (B: the board, the stimuli programs, files that are no plain text) or as
# fixed records (D: the design library, the result) come back byte for byte; a text file
# (S) comes back as its lines, trailing blanks removed, each ended by CR LF.
exact=0 lines=0
for f in before/*; do
  name=$(dos_name "$(basename "$f")")   # DOS names: the archive may give another case
  [[ -e $name ]] || fail "$name was not retrieved"
  type=$(tr -d '\r' < "$arc" | awk -v n="${name^^}" '$1 == "&&&&&" && toupper($2) == n { print $3 }')
  case $type in
    B|D)
      cmp -s "$f" "$name" || fail "$name (kept as $type) differs from the file stored"
      exact=$((exact + 1)) ;;
    S)
      cmp -s <(tr -d '\r' < "$f" | sed 's/ *$//' | sed 's/$/\r/') "$name" ||
        fail "$name (kept as text) does not hold the lines of the file stored"
      cmp -s "$f" "$name" && exact=$((exact + 1)) || lines=$((lines + 1)) ;;
    *) fail "$name has no header in $arc" ;;
  esac
done
echo "  ok: $exact files came back byte for byte, $lines text files as their lines with CR LF"
