#!/usr/bin/env bash
# The demo: the ERP database with the demo plant, the plant's scale and
# reader simulators, a printer sink on loopback TCP, and the host with a module.
#   tools/demo.sh [pesamod|etiqmod]      (default etiqmod)
# With a display the host opens its window; without one it runs headless:
# it loads each module, hands it the connection and unloads it again, and
# for etiqmod the label station then weighs one box on the simulated TOLEDO
# and prints where its label landed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# KOVAR_DEMO_BUILD: another build folder (build/asan) to run the demo from.
bin=${KOVAR_DEMO_BUILD:-$root/build/default}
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

# The demo plant's devices (erp/demo/030_planta.sql): a simulator per scale
# port, the label station's reader and a printer sink, each waited for until
# it says where it listens.
sim=$bin/tools/scalesim/kovar-scalesim
# shellcheck source=demo/devices.sh
. "$root/tools/demo/devices.sh"
device_out=$state/run
pty='^/dev/'
start_device com1 "COM1 (generic scale)" "$pty" "$sim" --pty --weight 12.345 --settle
# The weighing stations' scales take their next load from a fifo each
# (echo 62.5 > .kovar/run/com3.fifo hangs a piece, echo 0 takes it off).
for port in com3 com4 com5; do rm -f "$state/run/$port.fifo"; mkfifo "$state/run/$port.fifo"; done
start_device com3 "COM3 (LIDER scale)" "$pty" "$sim" --pty --model LIDER --weight 0 --settle --weights-from "$state/run/com3.fifo"
start_device com4 "COM4 (TOLEDO scale)" "$pty" "$sim" --pty --model TOLEDO --weight 0 --settle --weights-from "$state/run/com4.fifo"
start_device com5 "COM5 (DIGITRON scale)" "$pty" "$sim" --pty --model DIGITRON --weight 18.75 --settle --weights-from "$state/run/com5.fifo"
start_device com6 "COM6 (LIBRATEK scale)" "$pty" "$sim" --pty --model LIBRATEK --weight 8.5 --settle
start_device tcp_scale "TCP scale on 127.0.0.1:47001" '^[0-9]+$' "$sim" --tcp 47001 --start '\x02' --weight 6.2 --settle
rm -f "$state/run/reader.fifo"; mkfifo "$state/run/reader.fifo"
start_device com2 "COM2 (barcode reader)" "$pty" "$bin/tools/readersim/kovar-readersim" --pty --codes-from "$state/run/reader.fifo"
start_device sink "ZEBRA/LPT1 (printer sink)" 'listening on 127\.0\.0\.1:[0-9]+' \
  "$bin/tools/printersink/kovar-printersink" --port 0 --dir "$state/labels"
sink_port=$(sed -n 's/.*127\.0\.0\.1:\([0-9]*\).*/\1/p' <<<"$sink")

cat > "$state/station/station-map.ini" <<MAP
COM1=$com1
COM2=$com2
COM3=$com3
COM4=$com4
COM5=$com5
COM6=$com6
ZEBRA=tcp://127.0.0.1:$sink_port
LPT1=tcp://127.0.0.1:$sink_port
MAP
# The weighing screens print their stock and rack labels on the sink.
if [ ! -e "$state/station/PORTIMPRESSORA.INI" ]; then
  printf '[%s]\r\nPORTIMPRESSORA=ZEBRA\r\n' F_QuarteioDetalhe F_PesagemGancheiraDetalhe \
    F_PesagemGancheiraDetalheCorteMenor > "$state/station/PORTIMPRESSORA.INI"
fi
# The station's temporary folder is the demo's own: there the pallet
# assembly keeps its reader's port (F8 changes it), COM2 to begin with.
export TMPDIR=$state/tmp
mkdir -p "$TMPDIR/MARVOLT"
if ! grep -qs '^\[ComPort3\]' "$TMPDIR/MARVOLT/PORT.INI"; then
  printf '[ComPort3]\r\nPort=COM2\r\nBaudRate=9600\r\n' >> "$TMPDIR/MARVOLT/PORT.INI"
fi
echo "scales: generic $com1 (COM1), LIDER $com3 (COM3), TOLEDO $com4 (COM4), DIGITRON $com5 (COM5)," \
     "LIBRATEK $com6 (COM6), generic over TCP on 127.0.0.1:$tcp_scale"
echo "reader on $com2 (COM2, also the pallet assembly's): echo a code > $state/run/reader.fifo to scan it"
echo "weighing scales: echo a weight in kg > $state/run/com3.fifo (com4, com5) puts that load on COM3 (COM4, COM5);" \
     "a carcass label to scan: R000000000000111 (record 1, side 1, hindquarter), ...112 its P.A. piece"
echo "printer sink on 127.0.0.1:$sink_port (ZEBRA, LPT1), labels in $state/labels"
# The station the demo machine is: the label station, or the quartering one.
if [ "$module" = etiqmod ]; then export ClientName=ETIQUETA01; else export ClientName=QUARTEIO01; fi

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
  if [ "$module" = etiqmod ]; then
    # OPER1 at ETIQUETA01: the boning exit line, F1, the TOLEDO on COM4,
    # picanha's GTIN through the reader, one box of 12.5 kg.
    QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$state/run} \
      "$bin/tools/demostation/kovar-demo-station" "${conn[@]}" --module-dir "$bin/modules/etiqmod" \
      --reader-fifo "$state/run/reader.fifo" --scale-fifo "$state/run/com4.fifo" --labels "$state/labels" --kg 12.5
  fi
fi
