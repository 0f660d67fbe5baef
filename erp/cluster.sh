#!/usr/bin/env bash
# Private PostgreSQL cluster for the tests and the demo.
#   cluster.sh start DIR [--keep]  initialise (first time) and start; build the
#                          template database kovar_template from erp/sql when
#                          it is missing or erp/sql changed since it was built
#   cluster.sh stop DIR    stop the cluster; a throwaway one is also removed
#   cluster.sh remove DIR  stop the cluster and remove it, kept or not
#   cluster.sh env DIR     print the connection variables (no password)
#   cluster.sh halt DIR    stop at once (pg_ctl -m immediate), keeping the data
#   cluster.sh resume DIR  start a halted cluster again on its data and port
#   cluster.sh restart DIR stop (pg_ctl -m fast: sessions ended, work rolled
#                          back) and start again on the same data and port
# Without --keep the cluster is a throwaway one (the tests'): it starts afresh
# and runs with fsync off. With --keep (the demo's) it is durable and kept
# across runs. TCP on 127.0.0.1 only, scram-sha-256 everywhere. The superuser
# password is random and lives in DIR/superuser.pw (mode 600), the port in
# DIR/port. Run as root, the server runs as the postgres user and its files
# live under that user's home, so a checkout in a private folder works too.
set -euo pipefail
usage="usage: cluster.sh start DIR [--keep] | stop DIR | remove DIR | env DIR | halt DIR | resume DIR | restart DIR"
cmd=${1:?$usage}
dir=${2:?$usage}
keep=
case ${3:-} in --keep) keep=1 ;; "") ;; *) echo "$usage" >&2; exit 2 ;; esac
# The server runs in its data folder: every path must be absolute.
case $dir in /*) ;; *) dir=$PWD/$dir ;; esac
here=$(cd "$(dirname "$0")" && pwd)
pgbin=${KOVAR_PGBIN:-$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n1)}
[ -x "$pgbin/pg_ctl" ] || { echo "cluster.sh: PostgreSQL server binaries not found" >&2; exit 1; }
admin=kovar_admin

if [ "$(id -u)" = 0 ]; then
  owner_home=$(getent passwd postgres | cut -d: -f6)
  [ -n "$owner_home" ] && [ -d "$owner_home" ] || { echo "cluster.sh: the postgres user has no home folder" >&2; exit 1; }
  # One folder per cluster, named after DIR.
  base=$owner_home/kovar/$(printf '%s' "$dir" | sha256sum | cut -c1-16)
  as_owner() { (cd / && runuser -u postgres -- "$@"); }
else
  base=$dir
  as_owner() { "$@"; }
fi
data=$base/data
sock=$base/sock
log=$base/server.log

running() { [ -f "$data/postmaster.pid" ] && as_owner "$pgbin/pg_ctl" -D "$data" status >/dev/null 2>&1; }

port_in_use() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# The previous port first (a kept cluster stays where it was), then random ones.
candidate_ports() {
  [ -f "$dir/port" ] && cat "$dir/port"
  shuf -i 20000-60000 -n 50
}

psql_admin() {
  PGOPTIONS="-c client_min_messages=warning" PGPASSWORD=$(cat "$dir/superuser.pw") "$pgbin/psql" -X -q -v ON_ERROR_STOP=1 \
    -h 127.0.0.1 -p "$(cat "$dir/port")" -U "$admin" "$@"
}

# What the template is built from: the roles and every file of erp/sql.
template_source_hash() { (cd "$here" && sha256sum roles.sql sql/*.sql) | sha256sum | cut -c1-32; }

template_hash() {
  psql_admin -d postgres -At -c \
    "SELECT shobj_description(oid, 'pg_database') FROM pg_database WHERE datname = 'kovar_template'"
}

build_template() {
  local want have f
  want=$(template_source_hash)
  have=$(template_hash)
  [ "$have" = "sql:$want" ] && return 0
  [ -z "$have" ] || echo "erp/sql changed since the template database was built: rebuilding it"
  psql_admin -d postgres -c "DROP DATABASE IF EXISTS kovar_template WITH (FORCE)" >/dev/null
  psql_admin -d postgres -c "CREATE DATABASE kovar_template" >/dev/null
  psql_admin -d postgres -f "$here/roles.sql" >/dev/null
  for f in "$here"/sql/*.sql; do
    psql_admin -d kovar_template -1 -f "$f" >/dev/null || { echo "cluster.sh: failed in $f" >&2; return 1; }
  done
  # Marked built only when every file went in.
  psql_admin -d postgres -c "COMMENT ON DATABASE kovar_template IS 'sql:$want'" >/dev/null
}

# Only the administrator reaches the template: rows an operator wrote there
# would be in every database made from it. (A database made from it gets the
# default rights again.)
close_template() {
  psql_admin -d postgres -c "REVOKE CONNECT, TEMPORARY ON DATABASE kovar_template FROM PUBLIC" >/dev/null
}

init_cluster() {
  rm -rf "$data" "$sock"
  if [ "$(id -u)" = 0 ]; then
    as_owner mkdir -p -m 700 "$base"
    as_owner mkdir -m 700 "$data" "$sock"
  else
    mkdir -p -m 700 "$data" "$sock"
  fi
  rm -f "$dir/keep"
  [ -n "$keep" ] && : > "$dir/keep"
  head -c 24 /dev/urandom | base64 | tr -d '/+=' > "$dir/superuser.pw"
  local pwfile
  pwfile=$(mktemp)
  cp "$dir/superuser.pw" "$pwfile"
  [ "$(id -u)" = 0 ] && chown postgres "$pwfile"
  # A throwaway cluster need not reach the disk.
  local nosync=--no-sync
  [ -z "$keep" ] || nosync=
  as_owner "$pgbin/initdb" -D "$data" -U "$admin" --pwfile="$pwfile" $nosync \
    --auth-local=scram-sha-256 --auth-host=scram-sha-256 -E UTF8 --locale=C.UTF-8 >/dev/null || {
    rm -f "$pwfile"
    return 1
  }
  rm -f "$pwfile"
  # The port is not here: it is chosen at every start.
  local conf="listen_addresses = '127.0.0.1'
unix_socket_directories = '$sock'
max_connections = 200
log_min_messages = warning"
  [ -n "$keep" ] || conf+="
fsync = off
synchronous_commit = off
full_page_writes = off"
  printf '%s\n' "$conf" | as_owner tee -a "$data/postgresql.conf" >/dev/null
}

# Starts the server on a free port. A port can be taken between the check and
# the server's bind: then the next one is tried.
start_server() {
  local p
  for p in $(candidate_ports); do
    port_in_use "$p" && continue
    if as_owner "$pgbin/pg_ctl" -D "$data" -l "$log" -o "-p $p" -w -t 60 start >/dev/null 2>&1; then
      echo "$p" > "$dir/port"
      return 0
    fi
    as_owner tail -n 5 "$log" | grep -q "could not bind\|could not create lock file\|Address already in use" || {
      echo "cluster.sh: the server did not start:" >&2
      as_owner tail -n 20 "$log" >&2
      return 1
    }
  done
  echo "cluster.sh: no free port" >&2
  return 1
}

stop_server() {
  if running; then as_owner "$pgbin/pg_ctl" -D "$data" -m fast -w stop >/dev/null || true; fi
}

remove_cluster() {
  stop_server
  rm -rf "$data" "$sock" "$log" "$dir/keep"
  [ "$base" = "$dir" ] || rm -rf "$base"
  # A cluster made before the files moved out of DIR.
  if [ -f "$dir/data/postmaster.pid" ]; then
    as_owner "$pgbin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$dir/data" "$dir/sock"
}

case $cmd in
start)
  mkdir -p "$dir"
  chmod 700 "$dir"
  umask 077
  if [ -z "$keep" ] && [ -f "$dir/keep" ]; then
    echo "cluster.sh: $dir holds a kept cluster: start it with --keep, or remove it first" >&2
    exit 1
  fi
  # A throwaway cluster left where a kept one belongs is replaced.
  [ -n "$keep" ] && [ ! -f "$dir/keep" ] && remove_cluster
  if ! running; then
    # A throwaway cluster starts afresh, a kept one only the first time.
    if [ -z "$keep" ] || [ ! -f "$data/PG_VERSION" ] || [ ! -f "$dir/superuser.pw" ]; then init_cluster; fi
    start_server
  fi
  build_template
  close_template
  echo "cluster ready on 127.0.0.1:$(cat "$dir/port")"
  ;;
stop)
  if [ -f "$dir/keep" ]; then stop_server; else remove_cluster; fi
  ;;
remove) remove_cluster ;;
env)
  echo "PGHOST=127.0.0.1"; echo "PGPORT=$(cat "$dir/port")"; echo "PGUSER=$admin"
  ;;
halt)
  # As a crash would: every session cut at once; the data stays for resume.
  as_owner "$pgbin/pg_ctl" -D "$data" -m immediate -w stop >/dev/null
  ;;
restart)
  as_owner "$pgbin/pg_ctl" -D "$data" -l "$log" -o "-p $(cat "$dir/port")" -m fast -w -t 60 restart >/dev/null
  ;;
resume)
  as_owner "$pgbin/pg_ctl" -D "$data" -l "$log" -o "-p $(cat "$dir/port")" -w -t 60 start >/dev/null
  ;;
*) echo "$usage" >&2; exit 2 ;;
esac
