#!/usr/bin/env bash
# The simulator program beside Icarus Verilog on generated networks: inverter chains, fanout
# trees and NAND/NOR trees of two sizes (bench/simulator/sim_gen.h). For each, simgen writes
# the simulator's input files and the same network as structural Verilog (same gates, same
# whole-numbered delays, same input changes); the simulator runs it with race calculations
# and correlation on and off, vvp (when iverilog is installed: the Debian package iverilog)
# with a VCD dump of every net. Each run is timed whole, as a user starts it (reading the
# network included, Verilog's compilation not), and the transitions it counted (the
# simulator's statistics; the value changes of the VCD dump after its initial values) are
# divided by that time.
#
# Usage: bench/simulator/compare.sh [toggles]     (default 40 changes of the input)
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
toggles=${1:-40}
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DCAE_BENCH=ON -DCAE_TESTS=OFF >/dev/null
cmake --build build-bench -j4 --target simgen simulator >/dev/null
simgen=$root/build-bench/tools/simgen
export PATH="$root/build-bench/korvin/bin:$PATH"
export CAE_CLOCK="1991-10-08,13:53:39"
have_vvp=0
if command -v iverilog >/dev/null && command -v vvp >/dev/null; then have_vvp=1; fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
printf '%%PROGRAMS\r\nsimulator B\r\n%%&\r\n' > cae.lgn

now() { date +%s.%N; }
rate() { awk -v n="$1" -v t="$2" 'BEGIN { if (t <= 0) t = 1e-9; printf "%.0f", n / t }'; }

# Runs the simulator on a fresh copy of the files; prints "transitions seconds".
run_simulator() {
  local kind=$1 size=$2 mode=$3 design=$4
  "$simgen" "$kind" "$size" "$toggles" "$mode" "$design" >/dev/null
  local start end
  start=$(now)
  simulator "$design" YES >/dev/null
  end=$(now)
  local n
  n=$(tr -d '\r' < "$design.sta" | sed -n 's/^Number of transitions = //p')
  echo "$n $(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')"
}

# Runs vvp on the Verilog of the design; prints "transitions seconds".
run_vvp() {
  local design=$1
  iverilog -o "$design.vvp" "$design.v"
  local start end
  start=$(now)
  vvp -n "$design.vvp" >/dev/null
  end=$(now)
  local n
  n=$(awk '/^\$enddefinitions/ { d = 1; next }
           d && /^\$dumpvars/ { skip = 1; next }
           skip && /^\$end/ { skip = 0; next }
           d && !skip && /^[01xz]/ { n++ }
           END { print n + 0 }' "$design.vcd")
  echo "$n $(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')"
}

printf '%-16s %7s %10s | %14s %14s %7s' design gates transitions "on (t/s)" "off (t/s)" on/off
if [[ $have_vvp == 1 ]]; then printf ' | %10s %14s %9s' vvp-trans "vvp+VCD (t/s)" off/vvp; fi
printf '\n'
for spec in "chain 100" "chain 1000" "fanout 10" "fanout 14" "tree 10" "tree 12"; do
  read -r kind size <<< "$spec"
  design="$kind$size"
  gates=$("$simgen" "$kind" "$size" "$toggles" on "$design" | cut -d' ' -f1)
  read -r n_on t_on < <(run_simulator "$kind" "$size" on "$design")
  read -r n_off t_off < <(run_simulator "$kind" "$size" off "$design")
  r_on=$(rate "$n_on" "$t_on")
  r_off=$(rate "$n_off" "$t_off")
  ratio=$(awk -v a="$t_on" -v b="$t_off" 'BEGIN { if (b <= 0) b = 1e-9; printf "%.2f", a / b }')
  printf '%-16s %7d %10d | %14s %14s %7s' "$design" "$gates" "$n_off" "$r_on" "$r_off" "$ratio"
  if [[ $have_vvp == 1 ]]; then
    read -r n_v t_v < <(run_vvp "$design")
    r_v=$(rate "$n_v" "$t_v")
    printf ' | %10d %14s %9s' "$n_v" "$r_v" "$(awk -v a="$r_off" -v b="$r_v" 'BEGIN { printf "%.2f", a / (b > 0 ? b : 1) }')"
  fi
  printf '\n'
done
if [[ $have_vvp == 0 ]]; then echo "(iverilog is not installed: apt-get install iverilog adds the comparison)"; fi
