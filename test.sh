#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless. Non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/deps.sh
# In CI the sources must follow .clang-format and a warning is an error.
if [ "${CI:-}" = "true" ]; then
  bash scripts/format-check.sh
  set -- -DCMAKE_COMPILE_WARNING_AS_ERROR=ON "$@"
fi
bash scripts/build.sh "$@"
export QT_QPA_PLATFORM=offscreen
# Under the sanitizers: leaks inside system libraries (the font cache) are not ours to report.
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
cd "${BUILD_DIR:-build}"
ctest --output-on-failure -j "$(nproc)" --timeout 300
