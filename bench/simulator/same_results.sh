#!/usr/bin/env bash
# Runs the simulator program on every network of compare.sh, with race calculations and
# correlation on and off and with the text and the binary result, and writes the SHA-256 of
# each run's .sir and .sta, one line a file, to OUT. Two such lists, one made before a change
# and one after, are compared with `diff`: a change of speed must leave every record as it was.
# With KEEP=dir the files themselves are kept under dir/<design>-<on|off>-<text|binary> too.
#
# Usage: bench/simulator/same_results.sh OUT [toggles] [build directory]   (default 40, build-bench)
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
out=${1:?usage: same_results.sh OUT [toggles] [build directory]}
toggles=${2:-40}
build=${3:-build-bench}
[[ $build == /* ]] || build=$root/$build
[[ $out == /* ]] || out=$PWD/$out
keep=${KEEP:-}
[[ -z $keep || $keep == /* ]] || keep=$PWD/$keep
simgen=$build/tools/simgen
simulator=$build/korvin/bin/simulator
[[ -x $simgen && -x $simulator ]] || { echo "same_results.sh: build simgen and simulator in $build first" >&2; exit 2; }
export PATH="$build/korvin/bin:$PATH"
export CAE_CLOCK="1991-10-08,13:53:39"
rm -f "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
printf '%%PROGRAMS\r\nsimulator B\r\n%%&\r\n' > cae.lgn
for network in "chain 100" "chain 1000" "fanout 10" "fanout 14" "tree 10" "tree 12"; do
  read -r kind size <<< "$network"
  design="$kind$size"
  for mode in on off; do
    for form in text binary; do
      answer=YES
      [[ $form == binary ]] && answer=NO
      "$simgen" "$kind" "$size" "$toggles" "$mode" "$design" >/dev/null
      "$simulator" "$design" "$answer" >/dev/null
      for f in "$design.sir" "$design.sta"; do
        echo "$(sha256sum < "$f" | cut -d' ' -f1)  $design-$mode-$form/$f" >> "$out"
      done
      if [[ -n $keep ]]; then
        mkdir -p "$keep/$design-$mode-$form"
        cp "$design.sir" "$design.sta" "$keep/$design-$mode-$form/"
      fi
      rm -f "$design".*
    done
  done
done
echo "sums of 24 runs in $out"
