#!/usr/bin/env bash
# Checks that every C++ source and header of the tree follows .clang-format, with the version the
# install step pins. Lists the files that differ and exits non-zero when there is any.
set -euo pipefail
cd "$(dirname "$0")/.."
FORMAT=${CLANG_FORMAT:-clang-format-14}
if ! command -v "$FORMAT" >/dev/null 2>&1; then
  echo "$FORMAT is not installed: bash scripts/deps.sh installs it (or set CLANG_FORMAT)." >&2
  exit 2
fi
mapfile -t files < <(git ls-files '*.cpp' '*.h')
bad=()
for f in "${files[@]}"; do
  if ! "$FORMAT" --dry-run --Werror "$f" >/dev/null 2>&1; then bad+=("$f"); fi
done
if ((${#bad[@]})); then
  echo "Not formatted as .clang-format says (run $FORMAT -i on them):"
  printf '  %s\n' "${bad[@]}"
  exit 1
fi
echo "Format: ${#files[@]} files follow .clang-format."
