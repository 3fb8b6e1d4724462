#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need, when missing.
# Quick when everything is there: it asks dpkg first and runs apt-get only for what is absent.
set -euo pipefail

PACKAGES=(
  g++ clang cmake ninja-build pkg-config clang-format-14
  qt6-base-dev libgl-dev qt6-translations-l10n
  libsqlite3-dev postgresql libpq-dev
  libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev
  xvfb xdg-utils poppler-utils fonts-dejavu-core locales
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
