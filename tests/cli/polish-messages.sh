#!/usr/bin/env bash
# satrove-cli and satrove-grid speak Polish: help, errors and the system's
# own reasons (under a Polish locale), with their option names and exit
# codes unchanged.
#   polish-messages.sh SATROVE-CLI SATROVE-GRID GEOTIFF
set -uo pipefail

cli=$1
grid=$2
tiff=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
mkdir -p "$HOME"
printf '101 5790715.062 7500000.004 112.353 sl\r\n' >"$work/pikiety.txt"

failed=0
# expect NAME EXIT-CODE TEXT -- COMMAND...: the command exits with the code
# and its output (both streams) holds the text.
expect() {
  local name=$1 code=$2 text=$3
  shift 4
  local output status
  output=$("$@" 2>&1)
  status=$?
  if [[ $status != "$code" ]]; then
    echo "FAIL $name: exit $status, not $code"; printf '%s\n' "$output"; failed=1
  elif [[ $output != *"$text"* ]]; then
    echo "FAIL $name: no \"$text\" in"; printf '%s\n' "$output"; failed=1
  else
    echo "ok   $name"
  fi
}

expect "cli help" 0 "Użycie: satrove-cli --detail PLIK" -- "$cli" --help
expect "cli unknown option" 2 "nieznana opcja --bogus" -- "$cli" --detail "$work/pikiety.txt" --bogus
expect "cli bad number" 2 "wymaga liczby całkowitej" -- "$cli" --detail "$work/pikiety.txt" --epochs x
expect "cli missing list" 2 "Nie można odczytać listy punktów" -- "$cli" --detail "$work/brak.txt"
expect "cli system reason" 2 "Nie ma takiego pliku ani katalogu" -- \
  "$cli" --detail "$work/pikiety.txt" --seed 1 --out "$work/brak/w.raw"
expect "grid help" 0 "użycie: satrove-grid" -- "$grid" --help
expect "grid unknown option" 2 "nieznana opcja --bogus" -- "$grid" --bogus a b
expect "grid bad area" 2 "nie jest liczbą" -- "$grid" --area 50 x 51 20 a b
expect "grid one file" 2 "potrzebne są siatka wejściowa i plik wyjściowy" -- "$grid" a
expect "grid missing input" 1 "Nie ma takiego pliku ani katalogu" -- "$grid" "$work/brak.tif" "$work/w.gsf"
expect "grid area outside" 1 "obszar wykracza poza szerokości siatki" -- \
  "$grid" --area 10 19 11 20 "$tiff" "$work/w.gsf"
expect "grid summary" 0 "węzły bez wartości: 0" -- "$grid" --area 50 19 50.1 19.1 "$tiff" "$work/w.gsf"
exit $failed
