#!/usr/bin/env bash
# The Debian packages, checked and tried as a user would: builds satrove and
# satrove-data from build/ (made by scripts/test.sh), checks their layout,
# runs lintian --pedantic and hardening-check, makes them a second time and
# compares the bytes, installs them on this machine with apt-get, runs the
# installed programs, checks that the installed window finds its grids, its
# manual and the RAW viewer, and removes the packages again. Run as root on
# a machine where the packages are not installed.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=$root/build

fail() { echo "test-package.sh: $*" >&2; exit 1; }
[[ $(id -u) -eq 0 ]] || fail "run as root: the package is installed and removed with apt-get"
for package in satrove satrove-data; do
  if dpkg-query -W -f='${Status}' $package 2>/dev/null | grep -q "install ok installed"; then
    fail "a $package package is already installed; remove it first (apt-get purge satrove satrove-data)"
  fi
done
[[ -x $build/bin/satrove-cli ]] || fail "$build is not built; run scripts/test.sh first"

work=$(mktemp -d)
installed=false
cleanup() {
  if $installed; then
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq satrove satrove-data >/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# The dates in the manual and the archives: the commit's time.
if [[ -z ${SOURCE_DATE_EPOCH:-} ]]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
fi
export SOURCE_DATE_EPOCH

# make_packages FOLDER: cpack in the build folder, the packages moved to FOLDER.
make_packages() {
  rm -f "$build"/satrove*.deb
  (cd "$build" && cpack -G DEB >"$work/cpack.log") || { cat "$work/cpack.log"; fail "cpack failed"; }
  mkdir -p "$1"
  mv "$build"/satrove_*.deb "$build"/satrove-data_*.deb "$1"/ || fail "cpack did not make both packages"
}

echo "--- building the packages"
make_packages "$work/first"
debs=("$work"/first/satrove_*.deb)
deb=${debs[0]}
data_debs=("$work"/first/satrove-data_*_all.deb)
data_deb=${data_debs[0]}
[[ -f $deb && -f $data_deb ]] || fail "cpack made no satrove and architecture-independent satrove-data package"
for package in "$deb" "$data_deb"; do
  dpkg-deb --info "$package" | sed -n '/Package:/,/Description:/p'
done

# Every file of the packages lies under /usr; /usr/bin holds the programs
# only; the data are in satrove-data alone.
contents() { dpkg-deb --contents "$1" | awk '{print $6}'; }
outside=$(contents "$deb"; contents "$data_deb") 
outside=$(grep -v '^\./usr/' <<<"$outside" | grep -v '^\./$' || true)
[[ -z $outside ]] || fail "files outside /usr: $outside"
in_bin=$(contents "$deb" | sed -n 's|^\./usr/bin/||p' | grep -v '^$' | sort | tr '\n' ' ')
expected_bin="satrove satrove-cli satrove-grid "
[[ -x $build/bin/epokar ]] && expected_bin="epokar $expected_bin"
[[ $in_bin == "$expected_bin" ]] || fail "/usr/bin holds '$in_bin', not the programs '$expected_bin'"
contents "$deb" | grep -q '^\./usr/lib/satrove/zbiorio/libzbiorio\.so$' || fail "the library is not in /usr/lib/satrove/zbiorio"
contents "$deb" | grep -q '^\./usr/lib/satrove/keys\.ini$' || fail "the key file is not in /usr/lib/satrove"
# No maintainer scripts: the private library is outside the loader's
# folders, so nothing calls ldconfig on installation or removal.
for package in "$deb" "$data_deb"; do
  scripts=$(dpkg-deb --ctrl-tarfile "$package" | tar -t | grep -E '(pre|post)(inst|rm)$' || true)
  [[ -z $scripts ]] || fail "$(basename "$package") has maintainer scripts: $scripts"
done
contents "$deb" | grep -E '^\./usr/share/(Halvane|Terravik)/' && fail "grids or the zone file in the architecture's package"
contents "$data_deb" | grep -q '^\./usr/share/Terravik/Common/Transf/proj\.txt$' || fail "the zone file is not in satrove-data"
[[ $(dpkg-deb --field "$data_deb" Architecture) == all ]] || fail "satrove-data is not architecture-independent"
depends=$(dpkg-deb --field "$deb" Depends)
for library in libqt6widgets6 libgdal satrove-data; do
  grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done

echo "--- lintian --pedantic"
# Errors and warnings fail; informational and pedantic tags are shown (the
# package documentation gives the reason of each that stays).
lintian --pedantic --info --display-info --fail-on error,warning "$deb" "$data_deb" ||
  fail "lintian reports an error or a warning"

echo "--- hardening-check"
# Every feature of Debian 12's dpkg-buildflags: PIE, stack protector,
# fortified functions, RELRO and immediate binding. Control-flow protection
# is not among them (dpkg-buildflags adds -fcf-protection only from Debian
# 13 on), so it is not asked for. A binary whose every call of a fortifiable
# function has a size the compiler cannot know (buffers of the standard
# containers) has no checked variant to call: hardening-check then says
# "only unprotected functions found", the case lintian's tag
# hardening-no-fortify-functions is informational for; it is accepted only
# when every other feature is there.
mkdir -p "$work/unpacked"
dpkg-deb --extract "$deb" "$work/unpacked"
for binary in "$work"/unpacked/usr/bin/* "$work"/unpacked/usr/lib/satrove/zbiorio/libzbiorio.so; do
  report=$(hardening-check --verbose --nocfprotection "$binary") && { echo "$report"; continue; }
  echo "$report"
  grep -q 'Fortify Source functions: no, only unprotected functions found' <<<"$report" &&
    hardening-check --quiet --nocfprotection --nofortify "$binary" ||
    fail "hardening-check: ${binary#"$work"/unpacked}"
done

echo "--- reproducible: the build made again from its objects, packaged again"
# Relinking every binary and making the manual, the man pages, the grids
# and the change log again gives the same packages, byte for byte.
rm -f "$build"/bin/{satrove,satrove-cli,satrove-grid,epokar,libzbiorio.so,Satrove_instrukcja.pdf} \
  "$build"/share/Halvane/Grids/*.gsf
rm -rf "$build"/packaging/man "$build"/packaging/doc
cmake --build "$build" -j "$(nproc)" >"$work/rebuild.log" || { tail -n 40 "$work/rebuild.log"; fail "the rebuild failed"; }
make_packages "$work/second"
for first in "$work"/first/*.deb; do
  second=$work/second/$(basename "$first")
  cmp "$first" "$second" || {
    diff <(dpkg-deb --contents "$first") <(dpkg-deb --contents "$second") | head -n 20
    fail "$(basename "$first") differs between two builds"
  }
  echo "same bytes: $(basename "$first") $(sha256sum <"$first" | cut -c1-16)"
done

echo "--- installing $(basename "$deb") $(basename "$data_deb")"
export DEBIAN_FRONTEND=noninteractive
installed=true
apt-get install -y -qq --no-install-recommends "$deb" "$data_deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get install failed"; }

# The installed programs run with a home of their own.
export HOME=$work/home XDG_CONFIG_HOME= XDG_DATA_HOME=
mkdir -p "$HOME"
unset SATROVE_PROGRAMS_DIR

echo "--- the installed satrove-cli on the examples"
[[ $(command -v satrove-cli) == /usr/bin/satrove-cli ]] || fail "satrove-cli is not /usr/bin/satrove-cli"
/usr/bin/satrove-cli --version
args=(--detail examples/detail.txt --control examples/control.txt --benchmarks examples/benchmarks.txt
      --start-date 2021-07-15 --seed 20210715)
# The same file name (it is the job's name in the file), in two folders.
mkdir -p "$work/installed" "$work/built"
/usr/bin/satrove-cli "${args[@]}" --out "$work/installed/example.raw"
"$build/bin/satrove-cli" "${args[@]}" --out "$work/built/example.raw" >/dev/null
cmp "$work/installed/example.raw" "$work/built/example.raw" ||
  fail "the installed satrove-cli wrote other bytes than the built one"
/usr/bin/satrove-grid --version >/dev/null

echo "--- what the installed window finds"
# The grids folder of the installation holds the grids of the build.
diff <(cd /usr/share/Halvane/Grids && ls *.gsf) <(cd "$build/share/Halvane/Grids" && ls *.gsf) ||
  fail "the installed grids differ from the built ones"
ls /usr/share/Halvane/Grids
[[ -f /usr/share/Terravik/Common/Transf/proj.txt ]] || fail "the zone file proj.txt is not installed"
# The manual in the documentation folder, where "Pomoc" opens it.
manual=/usr/share/doc/satrove/Satrove_instrukcja.pdf
[[ -f $manual ]] || fail "$manual is missing"
cmp "$manual" "$build/bin/Satrove_instrukcja.pdf" || fail "$manual is not the built manual"
pdfinfo "$manual" | grep -E '^(Title|Pages):'
# The RAW viewer where the window looks for the maker's programs.
if [[ -x $build/bin/epokar ]]; then
  viewers=(/usr/lib/satrove/programs/Halvane/*/Epokar)
  [[ -x ${viewers[0]} ]] || fail "no Epokar under /usr/lib/satrove/programs/Halvane"
  echo "viewer: ${viewers[0]}"
  /usr/bin/epokar --summary "$work/installed/example.raw" | head -n 1
fi
# The window itself, over the installation: its grid list, its viewer and its
# help document as the installed program sees them.
SATROVE_INSTALLED_PREFIX=/usr QT_QPA_PLATFORM=offscreen LC_ALL=pl_PL.UTF-8 \
  "$build/bin/test_app" --gtest_filter='InstalledWindow.*' --gtest_brief=1
# The installed window starts (and is still running after three seconds).
status=0
QT_QPA_PLATFORM=offscreen LC_ALL=pl_PL.UTF-8 timeout 3 /usr/bin/satrove || status=$?
[[ $status -eq 124 ]] || fail "the installed satrove ended with status $status within three seconds"

echo "--- desktop integration"
for file in /usr/share/applications/pl.halvane.satrove.desktop /usr/share/metainfo/pl.halvane.satrove.metainfo.xml \
            /usr/share/icons/hicolor/scalable/apps/satrove.svg /usr/share/icons/hicolor/48x48/apps/satrove.png \
            /usr/share/mime/packages/satrove-raw.xml /usr/share/doc/satrove/copyright \
            /usr/share/doc/satrove-data/copyright /usr/share/doc/satrove/changelog.Debian.gz \
            /usr/share/doc/satrove-data/changelog.Debian.gz; do
  [[ -f $file ]] || fail "$file is missing"
done
programs=(satrove satrove-cli satrove-grid)
[[ -x /usr/bin/epokar ]] && programs+=(epokar)
for program in "${programs[@]}"; do
  for page in /usr/share/man/man1/$program.1.gz /usr/share/man/pl/man1/$program.1.gz; do
    [[ -f $page ]] || fail "$page is missing"
  done
  [[ -f /usr/share/bash-completion/completions/$program ]] || fail "no bash completion for $program"
  (source /usr/share/bash-completion/completions/$program && complete -p "$program" >/dev/null) ||
    fail "the completion of $program binds no function"
done
desktop-file-validate /usr/share/applications/*.halvane.*.desktop
grep -q 'text/x-satrove-raw' /usr/share/mime/globs2 || fail "the MIME database does not know text/x-satrove-raw"
# The English page under an English or neutral locale, the Polish one under
# the Polish locale, each with every letter.
env -u LC_ALL LANG=C.UTF-8 MANWIDTH=80 man satrove-cli 2>/dev/null | grep -q '^NAME' || fail "no English satrove-cli(1)"
env -u LC_ALL LANG=pl_PL.UTF-8 MANWIDTH=80 man satrove-cli 2>/dev/null | grep -q 'Powtarzalność' ||
  fail "the Polish satrove-cli(1) lost its letters or is not found under pl_PL.UTF-8"
env -u LC_ALL LANG=pl_PL.UTF-8 MANWIDTH=80 man satrove-cli 2>/dev/null | head -n 4
# --grid completes the installed grids.
(
  source /usr/share/bash-completion/completions/satrove-cli
  COMP_WORDS=(satrove-cli --grid pl-geoid-2021) COMP_CWORD=2
  _satrove_cli
  [[ " ${COMPREPLY[*]} " == *" PL-geoid-2021-PL-EVRF2007-NH "* ]]
) || fail "--grid does not complete the installed grid PL-geoid-2021-PL-EVRF2007-NH"

echo "--- removing the package"
apt-get purge -y -qq satrove satrove-data >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get purge failed"; }
installed=false
left=$(find /usr/bin/satrove* /usr/bin/Satrove* /usr/share/Halvane /usr/share/Terravik /usr/share/satrove \
  /usr/lib/satrove /usr/share/doc/satrove /usr/share/doc/satrove-data -maxdepth 0 2>/dev/null || true)
[[ -z $left ]] || fail "left behind after removal: $left"
grep -q 'text/x-satrove-raw' /usr/share/mime/globs2 && fail "the MIME type outlived the package"
echo "test-package.sh: the package builds, installs, works and removes cleanly"
