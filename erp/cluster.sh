#!/usr/bin/env bash
# Private PostgreSQL cluster for the tests and the demo.
#   cluster.sh start DIR   initialise (first time) and start; (re)build the
#                          template database kovar_template from erp/sql
#   cluster.sh stop DIR    stop the cluster and remove it
#   cluster.sh env DIR     print the connection variables (no password)
# TCP on 127.0.0.1 only, scram-sha-256 everywhere. The superuser password is
# random and lives in DIR/superuser.pw (mode 600).
set -euo pipefail
cmd=${1:?usage: cluster.sh start|stop|env DIR}
dir=${2:?usage: cluster.sh start|stop|env DIR}
# The server runs in its data folder: the socket folder must be absolute.
case $dir in /*) ;; *) dir=$PWD/$dir ;; esac
here=$(cd "$(dirname "$0")" && pwd)
pgbin=${KOVAR_PGBIN:-$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n1)}
[ -x "$pgbin/pg_ctl" ] || { echo "cluster.sh: PostgreSQL server binaries not found" >&2; exit 1; }
data=$dir/data
admin=kovar_admin

as_owner() {
  if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

running() { [ -f "$data/postmaster.pid" ] && as_owner "$pgbin/pg_ctl" -D "$data" status >/dev/null 2>&1; }

free_port() {
  local p
  for p in $(shuf -i 20000-60000 -n 50); do
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then echo "$p"; return 0; fi
  done
  echo "cluster.sh: no free port" >&2; return 1
}

psql_admin() {
  PGOPTIONS="-c client_min_messages=warning" PGPASSWORD=$(cat "$dir/superuser.pw") "$pgbin/psql" -X -q -v ON_ERROR_STOP=1 \
    -h 127.0.0.1 -p "$(cat "$dir/port")" -U "$admin" "$@"
}

build_template() {
  psql_admin -d postgres -c "DROP DATABASE IF EXISTS kovar_template WITH (FORCE)" >/dev/null
  psql_admin -d postgres -c "CREATE DATABASE kovar_template" >/dev/null
  psql_admin -d postgres -f "$here/roles.sql" >/dev/null
  local f
  for f in "$here"/sql/*.sql; do
    psql_admin -d kovar_template -1 -f "$f" >/dev/null || { echo "cluster.sh: failed in $f" >&2; return 1; }
  done
}

case $cmd in
start)
  mkdir -p "$dir"
  if ! running; then
    rm -rf "$data"
    mkdir -p "$data"
    [ "$(id -u)" = 0 ] && chown postgres "$dir" "$data"
    umask 077
    head -c 24 /dev/urandom | base64 | tr -d '/+=' > "$dir/superuser.pw"
    port=$(free_port); echo "$port" > "$dir/port"
    pwfile=$(mktemp); cp "$dir/superuser.pw" "$pwfile"
    [ "$(id -u)" = 0 ] && chown postgres "$pwfile"
    as_owner "$pgbin/initdb" -D "$data" -U "$admin" --pwfile="$pwfile" \
      --auth-local=scram-sha-256 --auth-host=scram-sha-256 -E UTF8 --locale=C.UTF-8 >/dev/null
    rm -f "$pwfile"
    sock=$dir/sock; mkdir -p "$sock"; [ "$(id -u)" = 0 ] && chown postgres "$sock"
    cat >> "$data/postgresql.conf" <<CONF
listen_addresses = '127.0.0.1'
port = $port
unix_socket_directories = '$sock'
max_connections = 200
fsync = off
synchronous_commit = off
full_page_writes = off
log_min_messages = warning
CONF
    as_owner "$pgbin/pg_ctl" -D "$data" -l "$dir/server.log" -w -t 60 start >/dev/null
  fi
  build_template
  echo "cluster ready on 127.0.0.1:$(cat "$dir/port")"
  ;;
stop)
  if running; then as_owner "$pgbin/pg_ctl" -D "$data" -m fast -w stop >/dev/null || true; fi
  rm -rf "$data" "$dir/sock"
  ;;
env)
  echo "PGHOST=127.0.0.1"; echo "PGPORT=$(cat "$dir/port")"; echo "PGUSER=$admin"
  ;;
*) echo "usage: cluster.sh start|stop|env DIR" >&2; exit 2 ;;
esac
