#!/usr/bin/env bash
# Creates the demo database DBNAME from kovar_template on the cluster that
# erp/cluster.sh started in DIR, and applies erp/demo/*.sql to it.
#   load.sh DIR DBNAME
# The demo roles' password is KOVAR_DEMO_PASSWORD (default in demo.env); it
# reaches psql through the environment, never the command line.
set -euo pipefail
dir=${1:?usage: load.sh DIR DBNAME}
db=${2:?usage: load.sh DIR DBNAME}
here=$(cd "$(dirname "$0")" && pwd)
[[ $db =~ ^[a-z_][a-z0-9_]*$ ]] || { echo "load.sh: invalid database name: $db" >&2; exit 2; }
[ "$db" != kovar_template ] && [ "$db" != postgres ] || { echo "load.sh: refusing to replace $db" >&2; exit 2; }
[ -f "$dir/port" ] && [ -f "$dir/superuser.pw" ] || { echo "load.sh: no cluster in $dir (run erp/cluster.sh start $dir)" >&2; exit 1; }
# shellcheck source=demo.env
. "$here/demo.env"
export KOVAR_DEMO_PASSWORD
pgbin=${KOVAR_PGBIN:-$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n1)}

psql_admin() {
  PGOPTIONS="-c client_min_messages=warning" PGPASSWORD=$(cat "$dir/superuser.pw") "$pgbin/psql" -X -q -v ON_ERROR_STOP=1 \
    -h 127.0.0.1 -p "$(cat "$dir/port")" -U kovar_admin "$@"
}

psql_admin -d postgres -c "DROP DATABASE IF EXISTS $db WITH (FORCE)" >/dev/null
psql_admin -d postgres -c "CREATE DATABASE $db TEMPLATE kovar_template" >/dev/null
for f in "$here"/*.sql; do
  psql_admin -d "$db" -1 -f "$f" >/dev/null || { echo "load.sh: failed in $f" >&2; exit 1; }
done
echo "demo database $db ready on 127.0.0.1:$(cat "$dir/port")"
