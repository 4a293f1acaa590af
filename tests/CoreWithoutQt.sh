#!/usr/bin/env bash
# The core folders use the standard library only: no Qt header may appear there.
set -euo pipefail
cd "$1"
if grep -rnE '#\s*include\s*<Q' generator geodesy points platform zbiorio rawbook app/settings/IniFile.* app/grid/CsvTable.* app/UpdateInfo.* 2>/dev/null; then
  echo "Qt headers found in the core" >&2
  exit 1
fi
