#!/usr/bin/env bash
# Helpers that the demo's steps source: checks that stop the main job with a clear message,
# and the pixel arithmetic of the graphic programs' scripts.

# fail MESSAGE: the step stops, naming what was wrong.
fail() {
  echo "CHECK FAILED: $*" >&2
  exit 1
}

# expect WHAT EXPECTED ACTUAL: a value worked out by hand against what a program made.
expect() {
  if [[ "$2" != "$3" ]]; then fail "$1: expected '$2', got '$3'"; fi
  echo "  ok: $1 = $3"
}

# expect_file FILE...: each file was written and is not empty.
expect_file() {
  local f
  for f in "$@"; do
    [[ -s $f ]] || fail "$f was not written"
  done
}

# expect_line FILE PATTERN [WHAT]: FILE (CR LF or LF) holds a line matching the extended
# regular expression PATTERN.
expect_line() {
  tr -d '\r' < "$1" | grep -Eq -- "$2" || fail "${3:-$1}: no line matches '$2'"
  echo "  ok: ${3:-$1} has '$2'"
}

# no_line FILE PATTERN [WHAT]: FILE holds no line matching PATTERN.
no_line() {
  if tr -d '\r' < "$1" | grep -Eq -- "$2"; then
    fail "${3:-$1}: a line matches '$2': $(tr -d '\r' < "$1" | grep -E -m1 -- "$2")"
  fi
  echo "  ok: ${3:-$1} has no '$2'"
}

# run_graphic LOG SCRIPT PROGRAM [ARGS...]: runs a graphic program headless on an input
# script that must leave it by its own EXIT or QUIT (a script that runs out is a failure);
# the dialogue goes to LOG.
run_graphic() {
  local log=$1 script=$2
  shift 2
  rm -f "$log"
  local code=0
  CAE_INPUT=$script CAE_DIALOGUE_LOG=$log FG_DISPLAY=headless "$@" > "$log.out" 2>&1 || code=$?
  if [[ $code -ne 0 ]]; then
    cat "$log.out" >&2
    [[ -f $log ]] && tr -d '\r' < "$log" | tail -20 >&2
    fail "$1 ended with exit code $code (script $script)"
  fi
}

# print_on_a3 PICTURE PNG PRN WHAT: prints the picture file PICTURE with the laser plotter on
# the installation's printer settings made for an A3 printer (a bitmap of 420 x 297 mm at
# 150 dpi, in a laserjet.ini of the working directory while it prints); checks that no dot fell
# outside the page and decodes the page to PNG; the printer's output is kept as PRN and the
# plotter's dialogue as laserplot-PICTURE.out.
print_on_a3() {
  local root out="laserplot-$1.out"
  root=$(dirname "$(dirname "$(command -v cae)")")
  sed 's/^#BITMAP_X .*/#BITMAP_X 2480/; s/^#BITMAP_Y .*/#BITMAP_Y 1754/' "$root/laserjet.ini" > laserjet.ini
  rm -f lpt1.prn
  printf '\n%s\nquit\n' "$1" | laserplot > "$out"
  rm laserjet.ini
  expect_file lpt1.prn
  expect_line "$out" '^[0-9]+ bits set,  0 bits lost$' "$4"
  expect "$4" "page 1: 2480 x 1754 dots at 150 dpi -> $2" "$(pcldecode lpt1.prn "$2" | grep "^page")"
  mv lpt1.prn "$3"
}

# menu_pick ROW COLUMN: the pixel of a menu item of the layout or schematic editor (world
# point of its label, the menu view 2700, 550 - 3200, 2400 on the screen's right column).
menu_pick() {
  awk -v r="$1" -v c="${2:-2750}" 'BEGIN {
    printf "pick %d %d\n", 863.16 + (c + 20 - 2700) * 0.31969 + 0.5, 175.77 + (r + 15 - 550) * 0.31958 + 0.5 }'
}

# dos_name NAME: the file of the working directory that NAME names as DOS found files,
# without regard to case (NAME itself when there is none).
dos_name() {
  local f
  for f in *; do
    if [[ ${f,,} == "${1,,}" ]]; then
      echo "$f"
      return
    fi
  done
  echo "$1"
}
