#!/usr/bin/env bash
# The bash completion of the four programs: options, point files, RAW files
# grid names (the user's and the installation's, in any letter case) and
# coordinate systems.
#   completion-test.sh COMPLETION_SCRIPT
set -uo pipefail
source "$1"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME=$work/data
mkdir -p "$XDG_DATA_HOME/Halvane/Grids" "$work/lists"
touch "$XDG_DATA_HOME/Halvane/Grids/PL-geoid-2021.gsf" "$XDG_DATA_HOME/Halvane/Grids/Moja siatka.gsf" \
  "$work/lists/pikiety.txt" "$work/lists/osnowa.txt" "$work/lists/pomiar.raw" "$work/lists/STARY.RAW"
mkdir "$work/lists/wyniki"
# The program the completion finds is one of this test's own, in a prefix with one installed grid, ahead of any
# installed package: the answers do not depend on what this machine has installed (grids in /usr/share are
# left out of the comparisons).
mkdir -p "$work/prefix/bin" "$work/prefix/share/Halvane/Grids" "$work/other/bin" "$work/other/share/Halvane/Grids"
for program in satrove satrove-cli satrove-grid epokar; do
  printf '#!/bin/sh\nexit 0\n' >"$work/prefix/bin/$program"
  chmod +x "$work/prefix/bin/$program"
done
cp "$work/prefix/bin/satrove-cli" "$work/other/bin/satrove-cli"
touch "$work/prefix/share/Halvane/Grids/EGM96-Polska.gsf" "$work/other/share/Halvane/Grids/Inna.gsf"
export PATH=$work/prefix/bin:/usr/bin:/bin LC_ALL=C
cd "$work/lists"
installed=$(ls /usr/share/Halvane/Grids/*.gsf 2>/dev/null | sed 's|.*/||; s|\.gsf$||')

status=0
# complete WORDS... : the completions of the last word by the function bound
# to the first word's program, sorted, one a line, without the grids of /usr/share
complete_words() {
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE="$*"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  local function
  function=$(complete -p "${1##*/}" 2>/dev/null | sed -nE 's/.* -F ([^ ]+) .*/\1/p')
  [[ -n $function ]] || { echo "no completion for ${1##*/}"; return; }
  "$function" "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}" | grep -vxF -e "${installed:-/}" | sort
}
expect() {
  local expected=$1
  shift
  local actual
  actual=$(complete_words "$@")
  if [[ $actual != "$expected" ]]; then
    printf '%s\n  expected: %s\n  got:      %s\n' "$*" "${expected//$'\n'/ | }" "${actual//$'\n'/ | }"
    status=1
  fi
}

expect "--grid" satrove-cli --gr
expect $'--second-antenna-height\n--second-suffix\n--seed' satrove-cli --detail x.txt --se
expect $'STARY.RAW\nosnowa.txt\npikiety.txt\npomiar.raw\nwyniki' satrove-cli --detail ""
expect "pikiety.txt" satrove-cli --control pik
expect $'EGM96-Polska\nMoja siatka\nPL-geoid-2021' satrove-cli --grid ""
expect "EGM96-Polska" satrove-cli --grid EG
expect "PL-geoid-2021" satrove-cli --detail pikiety.txt --grid PL
# Grid names in any letter case, as the program takes them.
expect "PL-geoid-2021" satrove-cli --grid pl-g
expect "Moja siatka" satrove-cli --grid moja
# The installation of the program as typed, not the one along PATH.
expect $'Inna\nMoja siatka\nPL-geoid-2021' "$work/other/bin/satrove-cli" --grid ""
expect "" satrove-cli --epochs ""
expect "--system" satrove-cli --sy
expect $'1942/21\n1942/21\\(6\\)\n1942/24' satrove-cli --detail x.txt --system 1942/2
expect 'WGS\ 84\ /\ UTM\ zone\ 34N' satrove-cli --system W
expect $'1965/1\n1965/2\n1965/3\n1965/4\n1965/5' satrove-cli --system 1965

expect "--area" satrove-grid --a
expect "" satrove-grid --area 49.8 ""
expect "" satrove-grid --band ""
expect "pikiety.txt" satrove-grid --area 49.8 19.5 50.4 20.6 pik

expect "--summary" epokar --su
expect $'--control-horizontal\n--control-suffix\n--control-vertical' epokar --c
# The values of the options are the user's.
expect "" epokar --second-suffix ""
expect "" epokar --double-vertical=0
expect $'STARY.RAW\npomiar.raw\nwyniki' epokar ""
expect "pomiar.raw" epokar --summary po

expect "" satrove ""
exit $status
