#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless. Non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
# --strict (first argument; .ci/run passes it, and CI=true implies it): the sources must follow
# .clang-format, a warning is an error, and after the tests the tree is built with clang too.
strict=false
if [ "${1:-}" = "--strict" ]; then
  strict=true
  shift
fi
if [ "${CI:-}" = "true" ]; then strict=true; fi
bash scripts/deps.sh
if $strict; then
  bash scripts/format-check.sh
  set -- -DCMAKE_COMPILE_WARNING_AS_ERROR=ON "$@"
fi
bash scripts/build.sh "$@"
export QT_QPA_PLATFORM=offscreen
# Under the sanitizers: leaks inside system libraries (the font cache) are not ours to report.
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
(cd "${BUILD_DIR:-build}" && ctest --output-on-failure -j "$(nproc)" --timeout 300)
if $strict; then
  # Every target compiles with clang as well, warnings as errors, so that what one compiler
  # refuses is caught the day it is written. Building is enough: the tests ran above.
  BUILD_DIR=build-clang BUILD_TARGETS="" bash scripts/build.sh -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
fi
