#!/usr/bin/env bash
# Installs what is missing, builds, creates the small demo when the program folder has none, and
# starts the program logged in as the demo operator. Arguments, when given, are passed to the
# program in place of the demo's parameter string.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/deps.sh
bash scripts/build.sh

# The program folder, as the program finds it.
HOME_DIR=${QUARNEL_HOME:-${XDG_DATA_HOME:-$HOME/.local/share}/quarnel}
mkdir -p "$HOME_DIR"
if ! find "$HOME_DIR/datos" -maxdepth 2 -iname 'QUARNEL_DEMO.db' 2>/dev/null | grep -q .; then
  build/transferencias-demo --home "$HOME_DIR"
fi

# The demo operator's session parameter string (db/README.md).
DEMO='@Server=local; @DbName=QUARNEL_DEMO; @Usuario=operador; @UsuarioLogeado=operador; @Password=demo;'
if [ $# -eq 0 ]; then
  exec build/transferencias "$DEMO"
fi
exec build/transferencias "$@"
