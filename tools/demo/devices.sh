# Starting the demo's device simulators, sourced by tools/demo.sh.
# A simulator is ready once it printed where it listens (a pseudo-terminal's
# path or a TCP port) on its first line. The demo never goes on without it:
# a station map with an empty port name opens no device.
#
# The caller holds the array pids (its clean-up list) and the folder
# device_out; device_wait bounds the wait in seconds (default 120: a loaded
# machine may take long to start a process, and a slow start is no fault).

device_wait=${KOVAR_DEMO_DEVICE_WAIT:-120}

# wait_device NAME PID FILE PATTERN: waits until FILE holds a line that
# matches PATTERN (an extended regular expression) and prints that line.
# Fails with a message naming the device when the process ends first or the
# wait runs out.
wait_device() {
  local name=$1 pid=$2 file=$3 pattern=$4 line deadline=$((SECONDS + device_wait))
  while :; do
    line=$(grep -E -m1 "$pattern" "$file" 2>/dev/null || true)
    if [ -n "$line" ]; then
      printf '%s\n' "$line"
      return 0
    fi
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "demo: the $name simulator ended before it was ready: $(tail -n3 "$file.err" 2>/dev/null | tr '\n' ' ')" >&2
      return 1
    fi
    if [ "$SECONDS" -ge "$deadline" ]; then
      echo "demo: the $name simulator gave no sign of being ready within ${device_wait} s; the demo stops" \
           "(KOVAR_DEMO_DEVICE_WAIT sets the wait)" >&2
      return 1
    fi
    sleep 0.1
  done
}

# start_device VAR NAME PATTERN COMMAND...: starts the simulator (its output
# in device_out/VAR.out), waits for its first line and puts it into VAR.
# Not called in $(...): the simulator's pid must reach the clean-up list.
start_device() {
  local var=$1 name=$2 pattern=$3 out line pid
  shift 3
  out=$device_out/$var.out
  : > "$out"
  "$@" > "$out" 2> "$out.err" &
  pid=$!
  pids+=("$pid")
  line=$(wait_device "$name" "$pid" "$out" "$pattern") || exit 1
  printf -v "$var" '%s' "$line"
}
