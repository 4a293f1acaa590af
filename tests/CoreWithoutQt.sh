#!/usr/bin/env bash
# The core folders and the application's standard-C++ units (the files and
# folders given after the source folder) use the standard library only: no
# Qt header may appear there.
set -euo pipefail
cd "$1"
shift
if grep -rnE '#\s*include\s*<Q' "$@"; then
  echo "Qt headers found in the core" >&2
  exit 1
fi
