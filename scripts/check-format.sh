#!/usr/bin/env bash
# Checks that every C++ source and header of the repository is formatted as
# .clang-format says (clang-format 14, Debian 12). Lists the files that are
# not and fails; `clang-format-14 -i FILE...` formats them.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
unformatted=()
for f in "${files[@]}"; do
  clang-format-14 --dry-run -Werror "$f" >/dev/null 2>&1 || unformatted+=("$f")
done
if ((${#unformatted[@]})); then
  echo "check-format: not formatted as .clang-format says (clang-format-14 -i to format):"
  printf '  %s\n' "${unformatted[@]}"
  exit 1
fi
echo "check-format: ${#files[@]} files formatted"
