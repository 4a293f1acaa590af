#!/usr/bin/env bash
# The bash completion of satrove-cli: options, point files, grid names and
# coordinate systems.
#   completion-test.sh COMPLETION_SCRIPT
set -uo pipefail
source "$1"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME=$work/data
mkdir -p "$XDG_DATA_HOME/Halvane/Grids" "$work/lists"
touch "$XDG_DATA_HOME/Halvane/Grids/PL-geoid-2021.gsf" "$XDG_DATA_HOME/Halvane/Grids/Moja siatka.gsf" \
  "$work/lists/pikiety.txt" "$work/lists/osnowa.txt"
# The program the completion finds is one of this test's own, in a prefix with one installed grid, ahead of any
# installed package: the answers do not depend on what this machine has installed.
mkdir -p "$work/prefix/bin" "$work/prefix/share/Halvane/Grids"
printf '#!/bin/sh\nexit 0\n' >"$work/prefix/bin/satrove-cli"
chmod +x "$work/prefix/bin/satrove-cli"
touch "$work/prefix/share/Halvane/Grids/EGM96-Polska.gsf"
export PATH=$work/prefix/bin:/usr/bin:/bin
cd "$work/lists"

status=0
# complete WORDS... : the completions of the last word, sorted, one a line
complete_words() {
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE="$*"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _satrove_cli satrove-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}" | sort
}
expect() {
  local expected=$1
  shift
  local actual
  actual=$(complete_words "$@")
  if [[ $actual != "$expected" ]]; then
    printf 'satrove-cli %s\n  expected: %s\n  got:      %s\n' "$*" "${expected//$'\n'/ | }" "${actual//$'\n'/ | }"
    status=1
  fi
}

expect "--grid" satrove-cli --gr
expect $'--second-antenna-height\n--second-suffix\n--seed' satrove-cli --detail x.txt --se
expect $'osnowa.txt\npikiety.txt' satrove-cli --detail ""
expect "pikiety.txt" satrove-cli --control pik
expect $'EGM96-Polska\nMoja siatka\nPL-geoid-2021' satrove-cli --grid ""
expect "EGM96-Polska" satrove-cli --grid EG
expect "PL-geoid-2021" satrove-cli --detail pikiety.txt --grid PL
expect "" satrove-cli --epochs ""
expect "--system" satrove-cli --sy
expect $'1942/21\n1942/21\\(6\\)\n1942/24' satrove-cli --detail x.txt --system 1942/2
expect 'WGS\ 84\ /\ UTM\ zone\ 34N' satrove-cli --system W
expect $'1965/1\n1965/2\n1965/3\n1965/4\n1965/5' satrove-cli --system 1965
exit $status
