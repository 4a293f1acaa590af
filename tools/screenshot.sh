#!/usr/bin/env bash
# Pictures of the main window and the about window, taken under a virtual X
# server with the program's own look, for the README:
#
#   tools/screenshot.sh [build folder] [output folder]
#
# Defaults: build/ and docs/. Needs the widget tests built (target test_app)
# and Xvfb (Debian package xvfb).
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
out=${2:-$here/docs}
tests=$build/bin/test_app

if [[ ! -x $tests ]]; then
  echo "screenshot.sh: $tests is missing; build the target test_app first" >&2
  exit 1
fi
command -v Xvfb >/dev/null || { echo "screenshot.sh: Xvfb is missing (apt-get install xvfb)" >&2; exit 1; }

# A free display number: the first without a lock file.
display=99
while [[ -e /tmp/.X$display-lock ]]; do
  display=$((display + 1))
done

Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  [[ -e /tmp/.X11-unix/X$display ]] && break
  sleep 0.1
done

mkdir -p "$out"
DISPLAY=":$display" QT_QPA_PLATFORM=xcb LC_ALL=pl_PL.UTF-8 SATROVE_SCREENSHOT_DIR="$out" \
  "$tests" --gtest_filter='Screenshot.*'
echo "screenshots written to $out: main-window.png, about-box.png"
