# shellcheck shell=bash
# The timing that the simulator's benchmark scripts share; sourced by them, not run.

# Runs a command with its output thrown away and its messages shown, and prints its CPU seconds
# (user and system) to the millisecond (GNU time gives hundredths only). The shell's report of
# the time goes to FILE; the status is the command's, and a command that fails prints nothing.
cpu_seconds() {
  local file=$1 TIMEFORMAT='%3U %3S' status=0
  shift
  { time "$@" >/dev/null 2>&3; } 3>&2 2> "$file" || status=$?
  (( status == 0 )) || return "$status"
  awk '{ printf "%.3f\n", $1 + $2 }' "$file"
}

# An exit status as a failure's message gives it, with the signal of a program killed by one
# (such a program says nothing itself).
status_text() {
  if (( $1 > 128 )); then echo "$1, signal $(($1 - 128))"; else echo "$1"; fi
}
