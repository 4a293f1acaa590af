#!/usr/bin/env bash
# Every option that satrove-cli's help names is completed by bash and
# described in the man page and in the user manual, so none is forgotten
# when an option is added; the coordinate systems completed are the
# program's own.
#   options-documented.sh SATROVE_CLI COMPLETION MAN_PAGE MANUAL.md
set -uo pipefail
cli=$1 completion=$2 page=$3 manual=$4
options=$("$cli" --help | grep -oE -- '--[a-z][a-z-]+' | sort -u)
[[ -n $options ]] || { echo "no options in $cli --help"; exit 1; }
page_text=$(sed 's/\\-/-/g' "$page")
status=0
for option in $options; do
  grep -qE -- "(^|[ '])$option([ '|)]|$)" "$completion" || { echo "$completion does not complete $option"; status=1; }
  grep -qE -- "$option([^a-z-]|$)" <<<"$page_text" || { echo "$page does not describe $option"; status=1; }
  grep -qE -- "$option([^a-z-]|$)" "$manual" || { echo "$manual does not describe $option"; status=1; }
done
# The coordinate systems completed are the ones the program takes, in its
# order (it lists them when it refuses a name).
known=$("$cli" --detail x --system '?' 2>&1 | sed -n 's/.*znane układy: //p' | sed 's/, /\n/g')
completed=$(source "$completion" && _satrove_cli_systems)
[[ -n $known && $known == "$completed" ]] || {
  echo "$completion completes the systems"; echo "$completed" | sed 's/^/  /'
  echo "but satrove-cli takes"; echo "$known" | sed 's/^/  /'; status=1
}
exit $status
