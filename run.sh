#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/deps.sh
bash scripts/build.sh
if [ ! -x build/transferencias ]; then
  echo "The build is complete, but the main window is not built yet: there is no program to start."
  exit 0
fi
exec build/transferencias "$@"
