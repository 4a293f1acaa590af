#!/usr/bin/env bash
# Every option that a program's help names is completed by bash and
# described in its man pages (English and Polish) and, when given, in the
# user manual, so none is forgotten when an option is added; the coordinate
# systems satrove-cli's completion offers are the program's own.
#   options-documented.sh PROGRAM COMPLETION MANUAL.md|- MAN_PAGE...
set -uo pipefail
program=$1 completion=$2 manual=$3
shift 3
options=$("$program" --help | grep -oE -- '--[a-z][a-z-]+' | sort -u)
[[ -n $options ]] || { echo "no options in $program --help"; exit 1; }
status=0
for option in $options; do
  grep -qE -- "(^|[ '])$option([ '|)]|$)" "$completion" || { echo "$completion does not complete $option"; status=1; }
  for page in "$@"; do
    grep -qE -- "$option([^a-z-]|$)" <<<"$(sed 's/\\-/-/g' "$page")" || { echo "$page does not describe $option"; status=1; }
  done
  if [[ $manual != - ]]; then
    grep -qE -- "$option([^a-z-]|$)" "$manual" || { echo "$manual does not describe $option"; status=1; }
  fi
done
# The coordinate systems satrove-cli's completion offers are the ones the
# program takes, in its order (it lists them when it refuses a name).
if [[ $(basename "$program") == satrove-cli ]]; then
  known=$("$program" --detail x --system '?' 2>&1 | sed -n 's/.*znane układy: //p' | sed 's/, /\n/g')
  completed=$(source "$completion" && _satrove_cli_systems)
  [[ -n $known && $known == "$completed" ]] || {
    echo "$completion completes the systems"; echo "$completed" | sed 's/^/  /'
    echo "but satrove-cli takes"; echo "$known" | sed 's/^/  /'; status=1
  }
fi
exit $status
