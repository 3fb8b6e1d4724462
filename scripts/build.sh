#!/usr/bin/env bash
# Configures (once) and builds into build/. Extra arguments go to CMake's configure step.
# BUILD_TARGETS, when set, names the only targets to build (blank-separated); else everything.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
if [ ! -f "$BUILD_DIR/build.ninja" ] || [ $# -gt 0 ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja "$@"
fi
if [ -n "${BUILD_TARGETS:-}" ]; then
  read -r -a targets <<<"$BUILD_TARGETS"
  cmake --build "$BUILD_DIR" -j "$(nproc)" --target "${targets[@]}"
else
  cmake --build "$BUILD_DIR" -j "$(nproc)"
fi
