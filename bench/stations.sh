#!/usr/bin/env bash
# Label stations at scale (1, 4 and 16 station processes) and pgbench with
# as many clients, on one private PostgreSQL cluster started and stopped
# here (loopback only, a throwaway one).
#   bench/stations.sh [benchmark options]   KOVAR_BENCH_SECONDS: each window (default 10)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/run" build default stations_bench >/dev/null
cluster=$(mktemp -d "${TMPDIR:-/tmp}/kovar-stations.XXXXXX")
trap 'bash "$root/erp/cluster.sh" stop "$cluster" >/dev/null 2>&1 || true; rm -rf "$cluster"' EXIT
bash "$root/erp/cluster.sh" start "$cluster" >/dev/null
KOVAR_TEST_CLUSTER=$cluster timeout 900 "$root/build/default/bench/stations_bench" "$@"
