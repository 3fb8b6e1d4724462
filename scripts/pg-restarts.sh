#!/usr/bin/env bash
# Stops the private server of scripts/pg-instance.sh at random moments, as a crash would
# (pg_ctl stop -m immediate), and starts it again on the same port: what the workstations of a
# stress run do when their server goes away and comes back.
#
#   scripts/pg-restarts.sh <folder> [times] [most seconds up] [most seconds down]
#
# Defaults: 4 times, up 2..8 s, down 1..5 s. The server is left running.
set -euo pipefail

dir=${1:-}
times=${2:-4}
up=${3:-8}
down=${4:-5}
if [ -z "$dir" ] || [ ! -f "$dir/conninfo" ]; then
  echo "usage: $0 <folder of a running scripts/pg-instance.sh server> [times] [up] [down]" >&2
  exit 2
fi
dir=$(cd "$dir" && pwd)
bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
port=$(sed -E 's/.*port=([0-9]+).*/\1/' "$dir/conninfo")

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

# The folder the server works in (pg-instance.sh may keep it elsewhere, linked as data/).
home=$(dirname "$(readlink -f "$dir/data")")

for i in $(seq 1 "$times"); do
  sleep $((2 + RANDOM % (up - 1))).$((RANDOM % 10))
  as_owner "$bindir/pg_ctl" -D "$home/data" -m immediate -w stop >/dev/null
  echo "$(date +%T.%N | cut -c1-12) stop $i"
  sleep $((1 + RANDOM % down)).$((RANDOM % 10))
  as_owner "$bindir/pg_ctl" -D "$home/data" -l "$home/server.log" -w -t 60 \
    -o "-p $port -c listen_addresses=127.0.0.1 -c unix_socket_directories='$home' -c fsync=off -c max_connections=200" \
    start >/dev/null
  echo "$(date +%T.%N | cut -c1-12) start $i"
done
