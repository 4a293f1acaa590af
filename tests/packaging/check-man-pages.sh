#!/usr/bin/env bash
# Every man page formats without a warning of groff or man (unknown macros,
# bad escapes, lines that cannot be set), names its program in its first
# section (NAME, or NAZWA for the Polish pages under pl/), and keeps every
# letter of its source under both the C.UTF-8 and the pl_PL.UTF-8 locale,
# the page's encoding left to man as for an installed page.
#   check-man-pages.sh PAGE.1...
set -uo pipefail
status=0
for page in "$@"; do
  name=$(basename "$page" .1)
  heading=NAME
  [[ $page == */pl/* ]] && heading=NAZWA
  # The letters beyond ASCII that the page's source holds.
  letters=$(grep -v '^\.\\"' "$page" | grep -oP '[^\x00-\x7F]' | sort -u | tr -d '\n')
  for locale in C.UTF-8 pl_PL.UTF-8; do
    text=$(env -u LC_ALL -u LANGUAGE LANG=$locale MANWIDTH=80 man -l "$page" 2>/dev/null)
    warnings=$(env -u LC_ALL -u LANGUAGE LANG=$locale MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    if [[ -n $warnings ]]; then
      echo "$page ($locale): $warnings"
      status=1
    fi
    grep -q "^$heading" <<<"$text" || { echo "$page ($locale): no $heading section"; status=1; }
    grep -qE "^ *$name +- " <<<"$text" || { echo "$page ($locale): the $heading section does not name $name"; status=1; }
    for ((i = 0; i < ${#letters}; i++)); do
      letter=${letters:i:1}
      grep -qF -- "$letter" <<<"$text" || { echo "$page ($locale): the letter $letter is lost"; status=1; }
    done
  done
done
exit $status
