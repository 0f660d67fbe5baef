#!/usr/bin/env bash
# The demo: database with demo data, simulators, the host with a module.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/erp/cluster.sh" start "$root/.kovar/pg"
echo "demo database running; the host and the simulators arrive with the screens"
