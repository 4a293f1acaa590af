#!/usr/bin/env bash
# Configures and builds into ./build (extra arguments go to cmake), with
# Debian's hardening flags from dpkg-buildflags, as the package is built.
# SOURCE_DATE_EPOCH (the time of the checked-out commit unless set) fixes
# the dates in the manual and in the package archives.
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ -z ${SOURCE_DATE_EPOCH:-} ]]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || date +%s)
fi
export SOURCE_DATE_EPOCH
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSATROVE_DEBIAN_BUILDFLAGS=ON "$@" >/dev/null
cmake --build build -j "$(nproc)"
