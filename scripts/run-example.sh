#!/usr/bin/env bash
# Installs what is missing, builds, and generates a RAW file from the bundled
# example point lists.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
if [[ -f examples/detail.txt ]]; then
  build/bin/satrove-cli --detail examples/detail.txt --control examples/control.txt \
    --benchmarks examples/benchmarks.txt --start-date 2021-07-15 --seed 20210715 \
    --out build/example.raw
  echo "--- build/example.raw (first lines) ---"
  head -n 20 build/example.raw
else
  build/bin/satrove-cli --version
fi
