#!/usr/bin/env bash
# The user manual as built: every heading of its Markdown text is in the PDF's
# text (and so in its table of contents and chapters), every font is
# embedded, the Polish letters come out as letters, no page but the title
# page holds a single line, and no paragraph is put on two pages at a page
# break (drawn, clipped away, at the foot of one and again at the top of the
# next).
#   manual-test.sh MANUAL.pdf MANUAL.md
set -uo pipefail
pdf=$1
md=$2
status=0

text=$(pdftotext -enc UTF-8 "$pdf" - | tr -s ' \n' '  ')
while IFS= read -r heading; do
  title=$(sed -E 's/^#+ +//; s/\*\*//g; s/`//g' <<<"$heading")
  count=$(grep -oF -- "$title" <<<"$text" | wc -l)
  if ((count < 1)); then
    echo "heading not found in $pdf: $title"
    status=1
  fi
done < <(grep -E '^#{1,3} ' "$md")

# A chapter or section heading appears twice: in the table of contents and
# as the heading itself.
while IFS= read -r heading; do
  title=$(sed -E 's/^#+ +//; s/\*\*//g; s/`//g' <<<"$heading")
  count=$(grep -oF -- "$title" <<<"$text" | wc -l)
  if ((count < 2)); then
    echo "heading missing from the table of contents of $pdf: $title"
    status=1
  fi
done < <(grep -E '^#{1,2} ' "$md")

grep -qF "Spis treści" <<<"$text" || { echo "no table of contents"; status=1; }
for letter in ą ć ę ł ń ó ś ź ż Ą Ć Ę Ł Ń Ó Ś Ź Ż; do
  if grep -qF "$letter" "$md" && ! grep -qF "$letter" <<<"$text"; then
    echo "the letter $letter of the text is missing from $pdf"
    status=1
  fi
done

pages=$(pdfinfo "$pdf" | awk '/^Pages:/ {print $2}')
# The lines of a page's text without the footer and blank lines.
page_lines() {
  pdftotext -enc UTF-8 -f "$1" -l "$1" "$pdf" - | sed -E 's/^ +//; s/ +$//' |
    grep -vE '^$|^Satrove — instrukcja użytkownika|^str\. [0-9]+ z [0-9]+$'
}
previous_tail=
# A paragraph's lines: flush left in pdftotext's layout, with no gap of
# columns inside.
paragraph_lines() {
  pdftotext -enc UTF-8 -layout -f "$1" -l "$1" "$pdf" - | grep -vE '^[[:space:]]|[^[:space:]]   +[^[:space:]]|^$' |
    awk 'length($0) >= 25'
}
for ((p = 2; p <= pages; p++)); do
  lines=$(page_lines "$p")
  count=$(grep -c . <<<"$lines")
  if ((count < 2)); then
    echo "page $p of $pdf holds a single line or none: $lines"
    status=1
  fi
  paragraphs=$(paragraph_lines "$p")
  head=$(head -3 <<<"$paragraphs")
  if [[ -n $previous_tail && -n $head ]]; then
    while IFS= read -r line; do
      if grep -qxF -- "$line" <<<"$previous_tail"; then
        echo "line on pages $((p - 1)) and $p of $pdf: $line"
        status=1
      fi
    done <<<"$head"
  fi
  previous_tail=$(tail -3 <<<"$paragraphs")
done

# Nothing is drawn in a page's top margin (20 mm, 56.7 pt): text there is
# the line at the foot of the page before, drawn again and clipped away,
# which a table row cut by a page break would leave.
while read -r page word; do
  echo "text drawn in the top margin of page $page of $pdf (kept from the page before): $word"
  status=1
done < <(pdftotext -bbox "$pdf" - | awk -F'"' '/<page /{page++} /<word / && $4 + 0 < 55 {w = $0; sub(/.*">/, "", w); sub(/<.*/, "", w); print page, w}')

fonts=$(pdffonts "$pdf" | tail -n +3)
if [[ -z $fonts ]]; then
  echo "no fonts in $pdf"
  status=1
fi
while read -r line; do
  # name type [encoding] emb sub uni object ID: "emb" is the fifth field from the end
  emb=$(awk '{print $(NF-4)}' <<<"$line")
  if [[ $emb != yes ]]; then
    echo "font not embedded: $line"
    status=1
  fi
done <<<"$fonts"
exit $status
