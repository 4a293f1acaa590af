#!/usr/bin/env bash
# satrove-cli, satrove-grid and epokar's text mode speak Polish: help, the
# summary line, errors (running out of memory too) and the system's own
# reasons (under a Polish locale), with their option names and exit codes
# unchanged.
#   polish-messages.sh SATROVE-CLI SATROVE-GRID GEOTIFF [EPOKAR]
set -uo pipefail

cli=$1
grid=$2
tiff=$3
viewer=${4:-}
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

# limited KILOBYTES COMMAND...: the command with its address space limited.
limited() {
  local kb=$1
  shift
  (ulimit -v "$kb" && exec "$@")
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
expect "grid summary decimal comma" 0 ", B 50 .. 50,1, L 19 .. 19,1," -- \
  "$grid" --area 50 19 50.1 19.1 "$tiff" "$work/w.gsf"
expect "grid output not .gsf" 2 "plik wyjściowy musi mieć rozszerzenie .gsf" -- "$grid" "$tiff" "$work/w.tif"
mkfifo "$work/fifo.tif"
# A FIFO is refused at once; were it read, the time limit ends the wait.
expect "grid FIFO input" 1 "to nie jest plik, tylko kolejka FIFO" -- timeout 20 "$grid" "$work/fifo.tif" "$work/w.gsf"
expect "grid folder input" 1 "to nie jest plik, tylko folder" -- "$grid" "$work" "$work/w.gsf"
# Started without a standard output the program writes its summary nowhere
# and succeeds; a summary that cannot be written is a failure.
expect "grid closed output" 0 "" -- bash -c '"$0" "$@" >&-' "$grid" --area 50 19 50.1 19.1 "$tiff" "$work/w.gsf"
expect "grid summary on a full device" 1 "nie można wypisać podsumowania" -- \
  bash -c '"$0" "$@" >/dev/full' "$grid" --area 50 19 50.1 19.1 "$tiff" "$work/w.gsf"

# Out of memory: the message says what was being read and the exit code is
# the usual one for a file that cannot be read. Each limit leaves the
# program room to run on a small file (checked first) but not room for the
# data: a million points or a million 100-character records.
awk 'BEGIN { for (i = 0; i < 1000000; i++) printf "%d 5790%03d.062 75%05d.004 112.353 sl\r\n", i, i % 1000, i / 1000 }' \
  >"$work/duza.txt"
expect "cli summary line in little memory" 0 \
  "$work/m.raw: pomierzono 1 punkt, 1 dzień pomiarowy, 1 baza, pierwszy pomiar 2021-07-15 " -- \
  limited 100000 "$cli" --detail "$work/pikiety.txt" --start-date 2021-07-15 --seed 1 --out "$work/m.raw"
expect "cli summary names the grid and seed" 0 ", siatka PL-geoid-2021-PL-EVRF2007-NH.gsf, ziarno 1" -- \
  "$cli" --detail "$work/pikiety.txt" --start-date 2021-07-15 --seed 1 --out "$work/m.raw"
expect "cli out of memory" 2 "Nie można odczytać listy punktów (brak pamięci na punkty tej listy): $work/duza.txt" -- \
  limited 100000 "$cli" --detail "$work/duza.txt" --seed 1 --out "$work/duza.raw"
[[ ! -e $work/duza.raw ]] || { echo "FAIL cli out of memory: duza.raw written"; failed=1; }
if [[ -n $viewer ]]; then
  awk 'BEGIN { s = sprintf("%0100d", 0); for (i = 0; i < 1000000; i++) printf "XX,%s\r\n", s }' >"$work/duzy.raw"
  expect "viewer summary in little memory" 0 "Pomiary: 1, dni robocze: 1, bazy: 1, pierwszy: 2021-07-15 " -- \
    limited 150000 "$viewer" --summary "$work/m.raw"
  expect "viewer out of memory" 2 "epokar: Brak pamięci przy odczycie pliku $work/duzy.raw." -- \
    limited 150000 "$viewer" --summary "$work/duzy.raw"
fi
exit $failed
