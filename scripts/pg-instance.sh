#!/usr/bin/env bash
# A private PostgreSQL server for the tests and benchmarks, in a folder of its own.
#
#   scripts/pg-instance.sh start <folder>   creates the cluster when the folder has none, starts
#                                           it on a free loopback port and prints the libpq
#                                           connection string of its superuser, e.g.
#                                           "host=127.0.0.1 port=54329 user=tf dbname=postgres",
#                                           also written to <folder>/conninfo; a server already
#                                           running there is kept
#   scripts/pg-instance.sh stop <folder>    stops it (quietly when it is not running)
#
# The server never runs as root: when started by root (as CI runs) the folder is given to the
# unprivileged system user "postgres" (created by Debian's postgresql package) and the server runs
# as that user. Connections from loopback are trusted; nothing listens on other addresses.
set -euo pipefail

cmd=${1:-}
dir=${2:-}
if [ -z "$cmd" ] || [ -z "$dir" ]; then
  echo "usage: $0 start|stop <folder>" >&2
  exit 2
fi

bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -z "$bindir" ]; then
  echo "PostgreSQL server binaries not found (install the postgresql package)" >&2
  exit 1
fi

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

# The folder the server itself works in: the given one, or, when the server's user cannot reach
# it (a folder under a private one, as mktemp -d makes), one of its own under /tmp named after
# it, whose cluster the given folder links to as data/ (kept, like the folder's own, for the next
# start).
server_home() {
  if [ "$(id -u)" -ne 0 ] || runuser -u postgres -- test -x "$dir" 2>/dev/null; then
    echo "$dir"
  else
    echo "/tmp/tf-pg-$(printf %s "$dir" | md5sum | cut -c1-16)"
  fi
}

case "$cmd" in
  start)
    mkdir -p "$dir"
    dir=$(cd "$dir" && pwd)
    if [ "$(id -u)" -eq 0 ]; then chown postgres: "$dir"; fi
    home=$(server_home)
    if [ "$home" != "$dir" ]; then
      # A folder emptied since holds no cluster: neither does its folder under /tmp.
      if [ ! -L "$dir/data" ]; then rm -rf "$home"; fi
      mkdir -p "$home"
      chown postgres: "$home"
      chmod 700 "$home"
      ln -sfn "$home/data" "$dir/data"
    fi
    if [ -f "$dir/conninfo" ] && as_owner "$bindir/pg_ctl" -D "$home/data" status >/dev/null 2>&1; then
      cat "$dir/conninfo"
      exit 0
    fi
    if [ ! -f "$home/data/PG_VERSION" ]; then
      as_owner "$bindir/initdb" -D "$home/data" -U tf -A trust -E UTF8 --locale=C.UTF-8 \
        >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
    fi
    # A free port: the first one from a pseudo-random start that nothing listens on and where
    # the server then starts.
    port=$((20000 + (RANDOM * 7 + $$) % 30000))
    for _ in $(seq 1 40); do
      if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
        if as_owner "$bindir/pg_ctl" -D "$home/data" -l "$home/server.log" -w -t 60 \
          -o "-p $port -c listen_addresses=127.0.0.1 -c unix_socket_directories='$home' -c fsync=off -c max_connections=200" \
          start >/dev/null 2>&1; then
          echo "host=127.0.0.1 port=$port user=tf dbname=postgres" >"$dir/conninfo"
          cat "$dir/conninfo"
          exit 0
        fi
      fi
      port=$((port + 1))
    done
    echo "the PostgreSQL server did not start; its log:" >&2
    cat "$home/server.log" >&2 || true
    exit 1
    ;;
  stop)
    [ -d "$dir" ] || exit 0
    dir=$(cd "$dir" && pwd)
    home=$(server_home)
    if [ -f "$home/data/postmaster.pid" ]; then
      as_owner "$bindir/pg_ctl" -D "$home/data" -m fast -w stop >/dev/null 2>&1 || true
    fi
    rm -f "$dir/conninfo"
    ;;
  *)
    echo "usage: $0 start|stop <folder>" >&2
    exit 2
    ;;
esac
