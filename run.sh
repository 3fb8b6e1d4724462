#!/usr/bin/env bash
# Installs what is missing, builds the program and the demo builder (only those: the tests and
# the benchmarks are ./test.sh's), creates the small demo when the program folder has none, and
# starts the program logged in as the demo operator. Arguments, when given, are passed to the
# program in place of the demo's parameter string.
#
#   ./run.sh --server <host[:port]>   the same, on the demo databases of a PostgreSQL server. For
#                                     localhost (or 127.0.0.1) the local Debian cluster of that
#                                     port (5432 when none is given) is started when it is down,
#                                     and the demo is built there when it has none; any other
#                                     server must hold the demo already.
set -euo pipefail
cd "$(dirname "$0")"

SERVER=""
VERSION=""
if [ "${1:-}" = "--server" ]; then
  if [ $# -ne 2 ] || [ -z "$2" ]; then
    echo "usage: $0 [--server <host[:port]>]" >&2
    exit 2
  fi
  SERVER=$2
  shift 2
  HOST=${SERVER%%:*}
  PORT=5432
  if [ "$HOST" != "$SERVER" ]; then PORT=${SERVER#*:}; fi
  if ! [[ $PORT =~ ^[0-9]+$ ]] || [ -z "$HOST" ]; then
    echo "$0: \"$SERVER\" is no server: give host or host:port" >&2
    exit 2
  fi
fi

bash scripts/deps.sh
BUILD_TARGETS="transferencias transferencias-demo" bash scripts/build.sh
BUILD=${BUILD_DIR:-build}  # where scripts/build.sh built them

# The demo operator's session parameter string (db/README.md).
DEMO='@Server=local; @DbName=QUARNEL_DEMO; @Usuario=operador; @UsuarioLogeado=operador; @Password=demo;'
if [ -z "$SERVER" ]; then
  # The program folder, as the program finds it, and the file demo in it.
  HOME_DIR=${QUARNEL_HOME:-${XDG_DATA_HOME:-$HOME/.local/share}/quarnel}
  mkdir -p "$HOME_DIR"
  if ! find "$HOME_DIR/datos" -maxdepth 2 -iname 'QUARNEL_DEMO.db' 2>/dev/null | grep -q .; then
    "$BUILD/transferencias-demo" --home "$HOME_DIR"
  fi
  if [ $# -eq 0 ]; then
    exec "$BUILD/transferencias" "$DEMO"
  fi
  exec "$BUILD/transferencias" "$@"
fi

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}
as_postgres() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else sudo -u postgres -- "$@"; fi
}

if [ "$HOST" = localhost ] || [ "$HOST" = 127.0.0.1 ]; then
  # The local cluster listening on that port: "version name port status ...".
  read -r VERSION CLUSTER _ STATUS _ < <(pg_lsclusters -h | awk -v p="$PORT" '$3 == p' | head -n 1) ||
    true
  if [ -z "${VERSION:-}" ]; then
    # A server of its own (not one of the machine's clusters): it must hold the demo already.
    echo "No Debian cluster of port $PORT (pg_lsclusters): using the server there as it is."
  fi
fi
if [ -n "${VERSION:-}" ]; then
  if [ "$STATUS" != online ]; then
    as_root pg_ctlcluster "$VERSION" "$CLUSTER" start
  fi
  # The administrator reaches the cluster through its socket folder. One of the two demo
  # databases without the other is an incomplete demo: it is built again.
  SOCKET=/var/run/postgresql
  EXISTS=$(as_postgres psql -h "$SOCKET" -p "$PORT" -XAtc \
    "SELECT COUNT(*) FROM pg_database WHERE datname IN ('quarnel_demo', 've_zizodirizuzo')")
  if [ "$EXISTS" = 0 ]; then
    as_postgres "$BUILD/transferencias-demo" --server "$SOCKET:$PORT"
  elif [ "$EXISTS" = 1 ]; then
    as_postgres "$BUILD/transferencias-demo" --server "$SOCKET:$PORT" --force
  fi
fi

# The program reads the port after a comma, as SQL Server writes it ("host,port"): its session
# parameters keep only what comes before a colon.
PARAMETERS="@Server=$HOST,$PORT; @DbName=QUARNEL_DEMO; @Usuario=operador; @UsuarioLogeado=operador; @Password=demo;"
exec "$BUILD/transferencias" "$PARAMETERS"
