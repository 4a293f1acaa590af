#!/usr/bin/env bash
# Renders the PNG sizes of the icon from satrove.svg after a change of the
# picture (the PNG files are kept in the repository):
#
#   packaging/icons/render.sh [build folder]
#
# Needs the target satrove-doctool built.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
tool=$build/bin/satrove-doctool
[[ -x $tool ]] || { echo "render.sh: $tool is missing; build the target satrove-doctool first" >&2; exit 1; }
for size in 16 24 32 48 64 128 256; do
  mkdir -p "$here/${size}x${size}"
  "$tool" icon "$here/satrove.svg" "$size" "$here/${size}x${size}/satrove.png"
done
