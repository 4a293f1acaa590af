#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every target, or the ones named, one
# after another, for a number of runs or a time each.
#
#   tools/fuzz.sh [-r RUNS | -t SECONDS] [-b BUILD_DIR] [-l] [TARGET...]
#
#   -r RUNS      executions per target (default 1000000)
#   -t SECONDS   time per target instead of a number of runs
#   -b DIR       build folder (default build-fuzz in the source tree)
#   -l           list the targets and stop
#
# Each target starts from its seed corpus fuzz/corpus/<target> and grows a
# working corpus in <build>/fuzz-corpus/<target> (the seeds stay as they
# are). A crashing input lands in <build>/fuzz-artifacts/<target>/; the
# script then stops with a non-zero status. Environment: CC, CXX (default
# clang-14, clang++-14), FUZZ_ARGS (further libFuzzer options).
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir="$source_dir/build-fuzz"
runs=1000000
seconds=""
list=0
while getopts "r:t:b:lh" opt; do
    case $opt in
    r) runs=$OPTARG ;;
    t) seconds=$OPTARG ;;
    b) build_dir=$OPTARG ;;
    l) list=1 ;;
    *) sed -n '2,18p' "$0" | sed 's/^# \{0,1\}//'; exit 2 ;;
    esac
done
shift $((OPTIND - 1))

all_targets=()
for f in "$source_dir"/fuzz/fuzz_*.cpp; do
    all_targets+=("$(basename "$f" .cpp)")
done
if [[ $list == 1 ]]; then
    printf '%s\n' "${all_targets[@]}"
    exit 0
fi
targets=("$@")
[[ ${#targets[@]} -gt 0 ]] || targets=("${all_targets[@]}")
for t in "${targets[@]}"; do
    if [[ ! -f "$source_dir/fuzz/$t.cpp" ]]; then
        echo "fuzz.sh: no fuzz target $t (see -l)" >&2
        exit 2
    fi
done

if [[ ! -f "$build_dir/CMakeCache.txt" ]]; then
    launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    CC=${CC:-clang-14} CXX=${CXX:-clang++-14} cmake -S "$source_dir" -B "$build_dir" -DSATROVE_FUZZ=ON \
        -DSATROVE_BUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}"
fi
# The readers of the language file and the grid need the window's library.
cmake -S "$source_dir" -B "$build_dir" -DSATROVE_BUILD_APP=ON >/dev/null
cmake --build "$build_dir" -j2 --target "${targets[@]}"

limit=(-runs="$runs")
[[ -n $seconds ]] && limit=(-max_total_time="$seconds")

summary=()
for t in "${targets[@]}"; do
    corpus="$build_dir/fuzz-corpus/$t"
    artifacts="$build_dir/fuzz-artifacts/$t"
    log="$build_dir/fuzz-logs/$t.log"
    mkdir -p "$corpus" "$artifacts" "$(dirname "$log")"
    echo "== $t (${limit[*]})"
    status=0
    # One process, no forked workers: the machine's cores are shared.
    # shellcheck disable=SC2086
    "$build_dir/bin/$t" "${limit[@]}" -max_len=16384 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$artifacts/" ${FUZZ_ARGS:-} "$corpus" "$source_dir/fuzz/corpus/$t" >"$log" 2>&1 || status=$?
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    files=$(find "$corpus" -type f | wc -l)
    bytes=$(du -sb "$corpus" | cut -f1)
    summary+=("$(printf '%-18s %12s executions  corpus %6s files %10s bytes  %s' "$t" "${execs:-?}" "$files" "$bytes" \
        "$([[ $status == 0 ]] && echo clean || echo "FAILED (see $log)")")")
    if [[ $status != 0 ]]; then
        tail -40 "$log" >&2
        printf '%s\n' "${summary[@]}"
        exit 1
    fi
done
printf '%s\n' "${summary[@]}"
