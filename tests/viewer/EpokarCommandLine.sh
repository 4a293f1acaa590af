#!/usr/bin/env bash
# The built viewer's text mode as a user runs it: exit codes, the first line
# of the summary, unreadable lines on standard error; and the link through
# which the main window finds the viewer among the maker's programs.
set -euo pipefail
epokar=$1
build=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

printf 'JB,NMa,DT07-15-21\r\nCS,CO3,ZGPolska,ZN2000/7,DNWGS84\r\nJB,DT07-15-21\r\nBP,PN900,LA52.1500000000000,LN21.0000000000000,HT1.000,SG0\r\nEP,TM08:00:00,LA52.1500000000000,LN21.0000000000000,HT1.000,RH0.014142,RV0.020000,DH,DV,GM4,CL1\r\nGQ,DCROVER,SV12,PD1.600,NE5\r\nGS,PN1,N 100.000,E 200.000,EL1.000,--\r\n' >"$tmp/good.raw"
{ cat "$tmp/good.raw"; printf 'nie rekord\r\n'; } >"$tmp/bad.raw"

out=$("$epokar" --summary "$tmp/good.raw")
[[ $(head -n1 <<<"$out") == "Pomiary: 1, dni robocze: 1, bazy: 1, pierwszy: 2021-07-15 08:00:00, ostatni: 2021-07-15 08:00:00" ]] \
  || { echo "unexpected first line: $out" >&2; exit 1; }

status=0
"$epokar" --summary "$tmp/bad.raw" >"$tmp/out" 2>"$tmp/err" || status=$?
[[ $status == 1 ]] || { echo "bad.raw: exit $status, expected 1" >&2; exit 1; }
grep -q "bad.raw:8: wiersz nie jest rekordem" "$tmp/err" || { cat "$tmp/err" >&2; exit 1; }
head -n1 "$tmp/out" | grep -q "^Pomiary: 1," || exit 1

status=0
"$epokar" --summary "$tmp/brak.raw" >/dev/null 2>"$tmp/err" || status=$?
[[ $status == 2 ]] || { echo "missing file: exit $status, expected 2" >&2; exit 1; }
grep -q "brak.raw" "$tmp/err" || exit 1

"$epokar" --help | grep -q -- "--summary PLIK.raw"
"$epokar" --version | grep -q "^epokar "

# The staged link runs the same program.
staged="$build/lib/satrove/programs/Halvane/Epokar/Epokar"
[[ -x $staged ]] || { echo "not staged: $staged" >&2; exit 1; }
"$staged" --version | grep -q "^epokar "
