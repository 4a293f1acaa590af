#!/usr/bin/env bash
# The folders given after the source folder (the core, the RAW reader, the
# point-exchange library, the window programs' standard-C++ units) use the
# standard library only: no Qt header may appear in them. A folder that no
# longer exists is an error, so that a moved folder does not leave the check
# silently.
set -euo pipefail
cd "$1"
shift
for folder in "$@"; do
  if [[ ! -d $folder ]]; then
    echo "No folder $folder to check for Qt headers" >&2
    exit 1
  fi
done
if grep -rnE '#\s*include\s*<Q' "$@"; then
  echo "Qt headers found in the core" >&2
  exit 1
fi
