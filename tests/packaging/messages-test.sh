#!/usr/bin/env bash
# The messages of the programs and the manual's tables of them:
#  - no code shows a message from a text of its own instead of an entry of
#    the list of message texts (points/MessageTexts.inc);
#  - every entry of that list is in the built manual, with its text as the
#    program shows it (the values it puts in aside);
#  - the manual names the chapter the programs open it at.
#   messages-test.sh DOCTOOL MANUAL.pdf SOURCE_FOLDER
set -uo pipefail
doctool=$1
pdf=$2
src=$3
status=0
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# A message shown, refused with, or raised as an input error from a text
# literal, or a translatable text with a default of its own: each must come
# from the list (Fill or Localized(msg::Name, ...)). The labels of the file
# dialog's filter and the about box's title are not messages.
shown='(LocalizedMessage\("(?!msgSupportedFormats"|msgTextFiles"|msgAllFiles"|About\.\.\.")[^"]*",|Messages\(\)\.(Error|Warning|Information)\(\s*"|Refuse\(\s*"|ShowWithHelp\([^,]*,\s*"|IoError\([^,]*,\s*"[A-ZĄĆĘŁŃÓŚŹŻ]|^\s*return "[A-ZĄĆĘŁŃÓŚŹŻ][a-ząćęłńóśźż]+ [a-ząćęłńóśźż])'
if found=$(cd "$src" && grep -rnP "$shown" --include='*.cpp' generator geodesy points app appcore shell pointgrid \
  | grep -v '^points/MessageTexts.cpp:'); then
  echo "messages shown from texts outside points/MessageTexts.inc:"
  echo "$found"
  status=1
fi

# Every entry in the PDF: the words of its text (the marks of its values
# aside), in order and close together. A table's cells are
# laid side by side, so the text of a cell reaches pdftotext interleaved with
# its neighbours' lines; a word of the entry may be followed by at most as
# twice as many foreign words as the entry has, and a dozen more where a
# row is cut by a page break (the footer between its halves).
"$doctool" messages "$tmp/messages.md" || exit 1
pdftotext -enc UTF-8 "$pdf" - | tr '\n\t\f' '   ' | sed -E 's/ﬁ/fi/g; s/ﬂ/fl/g; s/<[^>]*>/ /g' | tr -s ' ' '\n' >"$tmp/words"
entries=0
while IFS= read -r row; do
  cell=${row#| }
  cell=${cell%% | *}
  cell=$(sed -E 's/\\\|/|/g; s/\\</</g; s/\\>/>/g' <<<"$cell")
  words=$(sed -E 's/<[^>]*>/ /g' <<<"$cell")
  entries=$((entries + 1))
  if ! awk -v wanted="$words" '
      BEGIN { n = split(wanted, w, /[ \t]+/); k = 0; for (i = 1; i <= n; i++) if (w[i] != "") v[++k] = w[i]; n = k }
      { t[NR] = $0 }
      END {
        for (s = 1; s <= NR; s++) {
          if (t[s] != v[1]) continue
          j = 2; at = s
          for (p = s + 1; p <= NR && j <= n && p - at <= 2 * n + 12; p++)
            if (t[p] == v[j]) { j++; at = p }
          if (j > n) exit 0
        }
        exit 1
      }' "$tmp/words"; then
    echo "message not in $pdf: $cell"
    status=1
  fi
done < <(grep -E '^\| ' "$tmp/messages.md" | grep -vE '^\| Komunikat( lub opis)? \|')
if ((entries == 0)); then
  echo "no messages listed by $doctool"
  status=1
fi

# The chapter "Pomoc" of the library's warning opens the manual at.
if ! pdfinfo -dests "$pdf" | grep -qE '(^|[[:space:]])"?pliki-punktow"?([[:space:]]|$)'; then
  echo "$pdf names no place pliki-punktow (the chapter on point lists)"
  pdfinfo -dests "$pdf" | head -20
  status=1
fi
exit $status
