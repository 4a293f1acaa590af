#!/usr/bin/env bash
# The Debian package, tried as a user would: builds it from build/ (made by
# scripts/test.sh), installs it on this machine with apt-get, runs the
# installed programs, checks that the installed window finds its grids, its
# manual and the RAW viewer, and removes the package again. Run as root on a
# machine where the package is not installed.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=$root/build

fail() { echo "test-package.sh: $*" >&2; exit 1; }
[[ $(id -u) -eq 0 ]] || fail "run as root: the package is installed and removed with apt-get"
if dpkg-query -W -f='${Status}' satrove 2>/dev/null | grep -q "install ok installed"; then
  fail "a satrove package is already installed; remove it first (apt-get purge satrove)"
fi
[[ -x $build/bin/satrove-cli ]] || fail "$build is not built; run scripts/test.sh first"

work=$(mktemp -d)
installed=false
cleanup() {
  if $installed; then
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq satrove >/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

echo "--- building the package"
rm -f "$build"/satrove_*.deb
(cd "$build" && cpack -G DEB >"$work/cpack.log") || { cat "$work/cpack.log"; fail "cpack failed"; }
debs=("$build"/satrove_*.deb)
deb=${debs[0]}
[[ -f $deb ]] || fail "cpack made no package"
dpkg-deb --info "$deb" | sed -n '/Package:/,/Description:/p'

# Every file of the package lies under /usr.
outside=$(dpkg-deb --contents "$deb" | awk '{print $6}' | grep -v '^\./usr/' | grep -v '^\./$' || true)
[[ -z $outside ]] || fail "files outside /usr: $outside"
depends=$(dpkg-deb --field "$deb" Depends)
for library in libqt6widgets6 libgdal; do
  grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done

echo "--- installing $(basename "$deb")"
export DEBIAN_FRONTEND=noninteractive
installed=true
apt-get install -y -qq --no-install-recommends "$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get install failed"; }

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
# The manual beside the program, where "Pomoc" opens it.
manual=/usr/bin/Satrove_instrukcja.pdf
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
            /usr/share/mime/packages/satrove-raw.xml /usr/share/man/man1/satrove-cli.1.gz \
            /usr/share/bash-completion/completions/satrove-cli /usr/share/doc/satrove/copyright; do
  [[ -f $file ]] || fail "$file is missing"
done
desktop-file-validate /usr/share/applications/*.halvane.*.desktop
grep -q 'text/x-satrove-raw' /usr/share/mime/globs2 || fail "the MIME database does not know text/x-satrove-raw"
MANWIDTH=80 man -E UTF-8 satrove-cli 2>/dev/null | head -n 4

echo "--- removing the package"
apt-get purge -y -qq satrove >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get purge failed"; }
installed=false
left=$(find /usr/bin/satrove* /usr/bin/Satrove* /usr/share/Halvane /usr/share/satrove /usr/lib/satrove \
  /usr/share/doc/satrove -maxdepth 0 2>/dev/null || true)
[[ -z $left ]] || fail "left behind after removal: $left"
grep -q 'text/x-satrove-raw' /usr/share/mime/globs2 && fail "the MIME type outlived the package"
echo "test-package.sh: the package builds, installs, works and removes cleanly"
