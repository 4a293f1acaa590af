#!/usr/bin/env bash
# Every man page formats without a warning of groff or man (unknown macros,
# bad escapes, lines that cannot be set) and names its program.
#   check-man-pages.sh PAGE.1...
set -uo pipefail
status=0
for page in "$@"; do
  name=$(basename "$page" .1)
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  if [[ -n $warnings ]]; then
    echo "$page: $warnings"
    status=1
  fi
  if ! LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -l "$page" 2>/dev/null | grep -q "^NAZWA"; then
    echo "$page: no NAZWA section"
    status=1
  fi
  if ! LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -l "$page" 2>/dev/null | grep -qE "^ *$name +- "; then
    echo "$page: the NAZWA section does not name $name"
    status=1
  fi
done
exit $status
