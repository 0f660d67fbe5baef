#!/usr/bin/env bash
# Creates the demo database DBNAME from kovar_template on the cluster that
# erp/cluster.sh started in DIR, and applies erp/demo/*.sql to it.
#   load.sh DIR DBNAME             (re)create it
#   load.sh DIR DBNAME --keep      keep it when it was built from the same
#                                  erp/sql and erp/demo; otherwise rebuild it
#                                  and keep the old one as DBNAME_previous
# The demo roles' password is KOVAR_DEMO_PASSWORD (default in demo.env); it
# reaches psql through the environment, never the command line.
set -euo pipefail
usage="usage: load.sh DIR DBNAME [--keep]"
dir=${1:?$usage}
db=${2:?$usage}
keep=
case ${3:-} in --keep) keep=1 ;; "") ;; *) echo "$usage" >&2; exit 2 ;; esac
here=$(cd "$(dirname "$0")" && pwd)
[[ $db =~ ^[a-z_][a-z0-9_]*$ ]] || { echo "load.sh: invalid database name: $db" >&2; exit 2; }
[ "$db" != kovar_template ] && [ "$db" != postgres ] || { echo "load.sh: refusing to replace $db" >&2; exit 2; }
[ -f "$dir/port" ] && [ -f "$dir/superuser.pw" ] || { echo "load.sh: no cluster in $dir (run erp/cluster.sh start $dir)" >&2; exit 1; }
# shellcheck source=demo.env
. "$here/demo.env"
export KOVAR_DEMO_PASSWORD
pgbin=${KOVAR_PGBIN:-$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n1)}
# The login roles are cluster-wide: their file runs on every start, so the
# password follows the setting also when the database is kept.
roles_file=$here/010_usuarios.sql

psql_admin() {
  PGOPTIONS="-c client_min_messages=warning" PGPASSWORD=$(cat "$dir/superuser.pw") "$pgbin/psql" -X -q -v ON_ERROR_STOP=1 \
    -h 127.0.0.1 -p "$(cat "$dir/port")" -U kovar_admin "$@"
}

# The demo database is built from the template (its comment names erp/sql's
# state) and the files here. Both comments come in one question; database
# names are checked above: plain identifiers.
comments=$(psql_admin -d postgres -At -F ' ' -c \
  "SELECT datname, coalesce(shobj_description(oid, 'pg_database'), '-') FROM pg_database WHERE datname IN ('kovar_template', '$db')")
# A database's comment, "-" when it has none, empty when it does not exist.
comment_of() { sed -n "s/^$1 //p" <<<"$comments"; }
template=$(comment_of kovar_template)
[ -n "$template" ] && [ "$template" != - ] || { echo "load.sh: the template database is not built (run erp/cluster.sh start $dir)" >&2; exit 1; }
want="$template demo:$( (cd "$here" && sha256sum ./*.sql) | sha256sum | cut -c1-32)"

if [ -n "$keep" ] && [ -n "$(comment_of "$db")" ]; then
  if [ "$(comment_of "$db")" = "$want" ]; then
    psql_admin -d "$db" -1 -f "$roles_file" >/dev/null
    echo "demo database $db kept on 127.0.0.1:$(cat "$dir/port") (./run db reset starts it afresh)"
    exit 0
  fi
  echo "erp/sql or erp/demo changed since the demo database was built: rebuilding it; the old one is kept as ${db}_previous"
  psql_admin -d postgres -c "DROP DATABASE IF EXISTS ${db}_previous WITH (FORCE)" >/dev/null
  psql_admin -d postgres -c "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '$db'" >/dev/null
  psql_admin -d postgres -c "ALTER DATABASE $db RENAME TO ${db}_previous" >/dev/null
fi

psql_admin -d postgres -c "DROP DATABASE IF EXISTS $db WITH (FORCE)" >/dev/null
psql_admin -d postgres -c "CREATE DATABASE $db TEMPLATE kovar_template" >/dev/null
for f in "$here"/*.sql; do
  psql_admin -d "$db" -1 -f "$f" >/dev/null || { echo "load.sh: failed in $f" >&2; exit 1; }
done
# Marked built only when every file went in.
psql_admin -d postgres -c "COMMENT ON DATABASE $db IS '$want'" >/dev/null
echo "demo database $db ready on 127.0.0.1:$(cat "$dir/port")"
