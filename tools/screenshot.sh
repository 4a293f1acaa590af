#!/usr/bin/env bash
# Pictures of the main window, a run in progress, the point list preview, the
# about window and the viewer, taken under a virtual X server with the
# program's own look, for the README and the pages in docs/:
#
#   tools/screenshot.sh [build folder] [output folder]
#
# Defaults: build/ and docs/. Needs the widget tests built (targets test_app, test_viewer)
# and Xvfb (Debian package xvfb).
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
out=${2:-$here/docs}
tests=$build/bin/test_app
viewer_tests=$build/bin/test_viewer

for t in "$tests" "$viewer_tests"; do
  if [[ ! -x $t ]]; then
    echo "screenshot.sh: $t is missing; build the targets test_app and test_viewer first" >&2
    exit 1
  fi
done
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
DISPLAY=":$display" QT_QPA_PLATFORM=xcb LC_ALL=pl_PL.UTF-8 SATROVE_SCREENSHOT_DIR="$out" \
  "$viewer_tests" --gtest_filter='Screenshot.*'
echo "screenshots written to $out: main-window.png, main-window-dark.png, main-window-large-font.png, about-box.png, run-progress.png, point-list-preview.png, viewer.png, viewer-plots.png, viewer-dark.png, viewer-large-font.png"
