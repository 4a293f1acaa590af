#!/usr/bin/env bash
# The user manual as built: every heading of its Markdown text is in the PDF's
# text (and so in its table of contents and chapters), every font is
# embedded, and the Polish letters come out as letters.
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
