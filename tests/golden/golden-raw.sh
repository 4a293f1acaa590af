#!/usr/bin/env bash
# Runs satrove-cli on the bundled example lists with fixed seeds and option
# sets, on 1, 2 and 4 threads, and compares every RAW file byte for byte with
# the expected file in tests/data/golden/. A deliberate change of output
# regenerates them with
#   bash tests/golden/golden-raw.sh build/bin/satrove-cli --update
# and the commit that changes the output carries the new files.
set -euo pipefail

cli=$(realpath "$1")
update=${2:-}
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
examples=$source_dir/examples
expected_dir=$source_dir/tests/data/golden

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A clean user: no remembered zone file, key file or grids of this machine.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
mkdir -p "$HOME"

detail=(--detail "$examples/detail.txt")
control=(--control "$examples/control.txt")
benchmarks=(--benchmarks "$examples/benchmarks.txt")
common=(--start-date 2021-07-15 --grid EGM96-Polska)

# name | arguments
cases=(
  "single|${detail[*]} ${control[*]} ${benchmarks[*]} ${common[*]} --seed 20210715"
  "list-order|${detail[*]} ${common[*]} --no-auto-order --epochs 1 --seed 1"
  "pairs|${detail[*]} ${control[*]} ${benchmarks[*]} ${common[*]} --double --double-control --second-antenna-height 2.05 --antenna-offset 0.125 --seed 7"
  # Two-hour days from Thursday: three working days with the weekend between the second and the third, and a
  # breakfast break on the full days.
  "week|--detail $expected_dir/week-points.txt --start-date 2021-07-15 --grid EGM96-Polska --start-hour 12 --end-hour 14 --seed 15"
  "second-series|${detail[*]} ${control[*]} ${benchmarks[*]} ${common[*]} --double --no-double-pairs --double-control --second-suffix b --control-suffix K --saturdays --sundays --no-breakfast --start-hour 6 --end-hour 14 --epochs 3 --control-epochs 10 --antenna-height 2 --seed 4294967295"
)

failed=0
for entry in "${cases[@]}"; do
  name=${entry%%|*}
  read -r -a args <<<"${entry#*|}"
  out=$work/$name.raw
  # Every thread count writes the same bytes; the expected files come from one.
  for threads in 1 2 4; do
    if ! "$cli" "${args[@]}" --threads "$threads" --out "$out" >"$work/$name.log" 2>&1; then
      echo "FAIL $name ($threads threads): satrove-cli failed"; cat "$work/$name.log"; failed=1; continue
    fi
    if [[ $update == --update ]]; then
      cp "$out" "$expected_dir/$name.raw"; echo "updated $name.raw"; break
    elif cmp -s "$out" "$expected_dir/$name.raw"; then
      echo "ok   $name ($threads threads)"
    else
      echo "FAIL $name ($threads threads): output differs from tests/data/golden/$name.raw"
      diff <(tr -d '\r' <"$expected_dir/$name.raw") <(tr -d '\r' <"$out") | head -n 20 || true
      failed=1
    fi
  done
done
exit $failed
