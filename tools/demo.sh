#!/usr/bin/env bash
# The demo: the ERP database with demo data, a scale simulator on a
# pseudo-terminal, a printer sink on loopback TCP, and the host with a module.
#   tools/demo.sh [pesamod|etiqmod]      (default etiqmod)
# With a display the host opens its window; without one it runs headless:
# it loads each module, hands it the connection and unloads it again.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$root/build/default
state=$root/.kovar
module=${1:-etiqmod}
case $module in pesamod|etiqmod) ;; *) echo "usage: ./run demo [pesamod|etiqmod]" >&2; exit 2 ;; esac

mkdir -p "$state/station" "$state/labels" "$state/run"; chmod 700 "$state/run"
bash "$root/erp/cluster.sh" start "$state/pg" --keep
bash "$root/erp/demo/load.sh" "$state/pg" kovar_demo --keep
# shellcheck source=../erp/demo/demo.env
. "$root/erp/demo/demo.env"

pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT

# Scale on a pseudo-terminal: its first output line is the slave path.
coproc SCALE { exec "$bin/tools/scalesim/kovar-scalesim" --pty --weight 12.345 --settle; }
pids+=("$SCALE_PID")
read -r scale_tty <&"${SCALE[0]}"
"$bin/tools/printersink/kovar-printersink" --port 0 --dir "$state/labels" > "$state/printersink.out" &
pids+=("$!")
for _ in $(seq 50); do grep -q listening "$state/printersink.out" 2>/dev/null && break; sleep 0.1; done
sink_port=$(sed -n 's/.*127\.0\.0\.1:\([0-9]*\).*/\1/p' "$state/printersink.out" | head -n1)

cat > "$state/station/station-map.ini" <<MAP
COM1=$scale_tty
ZEBRA=tcp://127.0.0.1:$sink_port
LPT1=tcp://127.0.0.1:$sink_port
MAP
echo "scale simulator on $scale_tty (COM1); printer sink on 127.0.0.1:$sink_port (ZEBRA, LPT1), labels in $state/labels"

export KOVAR_STATION_DIR=$state/station
export KOVAR_PGPASSWORD=$KOVAR_DEMO_PASSWORD
conn=(--host 127.0.0.1 --port "$(cat "$state/pg/port")" --dbname kovar_demo --user OPER1 --company 1)
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  "$bin/host/kovar_host" "${conn[@]}" --module "$module"
else
  echo "no display: headless run of both modules"
  for m in pesamod etiqmod; do
    QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$state/run} \
      "$bin/host/kovar_host" "${conn[@]}" --module "$m" --smoke
    echo "$m: loaded, given the connection as OPER1, released and unloaded"
  done
fi
