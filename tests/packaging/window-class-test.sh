#!/usr/bin/env bash
# The menu entries' StartupWMClass is the window class of the program's
# window on X11 however the program is started: satrove from its folder,
# epokar from its folder and through the link in the maker's programs folder
# (as the main window starts it), each by its full path and by a relative
# one. Runs the programs on a virtual X server for a few seconds each.
#   window-class-test.sh DESKTOP_FOLDER BIN_FOLDER VIEWER_LINK
set -uo pipefail
desktop=$1 bin=$2 viewer_link=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data QT_QPA_PLATFORM=xcb
mkdir -p "$HOME"

# class_of COMMAND...: the class (the second word of WM_CLASS) of the first
# window the command maps, read while it runs.
class_of() {
  "$@" >/dev/null 2>&1 &
  local pid=$! class=
  for _ in $(seq 1 100); do
    class=$(xwininfo -root -tree 2>/dev/null | grep -oE '\("[^"]*" "[^"]*"\)' | head -n 1 |
      sed -E 's/\("[^"]*" "([^"]*)"\)/\1/')
    [[ -n $class ]] && break
    sleep 0.1
  done
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  printf '%s\n' "$class"
}

status=0
check() {
  local entry=$1
  shift
  local wanted actual
  wanted=$(sed -n 's/^StartupWMClass=//p' "$desktop/$entry")
  actual=$(class_of "$@")
  if [[ -z $wanted || $actual != "$wanted" ]]; then
    echo "$entry: StartupWMClass '$wanted', the window of '$*' has the class '$actual'"
    status=1
    return 1
  fi
}

check pl.halvane.satrove.desktop "$bin/satrove"
if [[ -x $bin/epokar ]]; then
  check pl.halvane.epokar.desktop "$bin/epokar"
  check pl.halvane.epokar.desktop "$viewer_link"
  (cd "$(dirname "$viewer_link")" && check pl.halvane.epokar.desktop ./Epokar) || status=1
fi
exit $status
