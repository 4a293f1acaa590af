#!/usr/bin/env bash
# An installation folder keeps working when copied elsewhere: installed with
# cmake --install, moved, its satrove-cli finds its own point-exchange
# library (through the key file in <prefix>/lib/satrove), zone file and
# grids and writes the same bytes as the program of the build tree; its bin
# folder holds the programs only.
#   copied-installation-test.sh BUILD_FOLDER EXAMPLES_FOLDER
set -euo pipefail
build=$1 examples=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "copied-installation-test.sh: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$work/installed" >"$work/install.log" || { cat "$work/install.log"; exit 1; }
mv "$work/installed" "$work/copied"
prefix=$work/copied

in_bin=$(cd "$prefix/bin" && ls | tr '\n' ' ')
expected="satrove satrove-cli satrove-grid "
[[ -x $build/bin/epokar ]] && expected="epokar $expected"
[[ $in_bin == "$expected" ]] || fail "bin holds '$in_bin', not the programs '$expected'"
[[ -f $prefix/lib/satrove/zbiorio/libzbiorio.so && -f $prefix/lib/satrove/keys.ini ]] ||
  fail "no library in lib/satrove/zbiorio and key file in lib/satrove"
[[ -f $prefix/share/doc/satrove/Satrove_instrukcja.pdf || ! -f $build/bin/Satrove_instrukcja.pdf ]] ||
  fail "no manual in share/doc/satrove"

# A user without keys, settings or grids of their own.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/config XDG_DATA_HOME=$work/home/data
mkdir -p "$HOME"
unset SATROVE_PROGRAMS_DIR
args=(--detail "$examples/detail.txt" --control "$examples/control.txt" --benchmarks "$examples/benchmarks.txt"
      --start-date 2021-07-15 --seed 20210715)
mkdir -p "$work/copied-out" "$work/built-out"
"$prefix/bin/satrove-cli" "${args[@]}" --out "$work/copied-out/example.raw" >/dev/null
"$build/bin/satrove-cli" "${args[@]}" --out "$work/built-out/example.raw" >/dev/null
cmp "$work/copied-out/example.raw" "$work/built-out/example.raw" ||
  fail "the copied installation's satrove-cli wrote other bytes than the built one"
