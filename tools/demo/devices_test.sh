#!/usr/bin/env bash
# Each case starts one "simulator" through start_device in a shell of its
# own (start_device ends the shell when the device is missing) and checks
# the exit status, the message and the value handed back.
set -u
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fails=0

# run_case WAIT COMMAND...: prints status, then stderr, then the value.
run_case() {
  local wait=$1
  shift
  (
    set -e
    pids=()
    device_out=$work
    KOVAR_DEMO_DEVICE_WAIT=$wait
    . "$here/devices.sh"
    trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done' EXIT
    start_device dev "COM4 (TOLEDO scale)" '^/dev/' "$@"
    echo "value=$dev"
  ) > "$work/stdout" 2> "$work/stderr"
  echo "status=$?"
}

expect() {  # description, pattern, text
  if ! grep -Eq -- "$2" <<<"$3"; then
    echo "FAIL: $1: expected /$2/ in:"
    echo "$3"
    fails=$((fails + 1))
  fi
}

# Never answers: the wait runs out, the device is named, nothing goes on.
out=$(run_case 1 sleep 30)
expect "silent simulator: fails" '^status=1$' "$out"
expect "silent simulator: names the device" 'COM4 \(TOLEDO scale\).*within 1 s' "$(cat "$work/stderr")"
expect "silent simulator: the demo stops" '^$' "$(cat "$work/stdout")"

# Ends before it is ready: said at once, with what it wrote.
out=$(run_case 60 bash -c 'echo "cannot open fifo" >&2; exit 1')
expect "simulator that ends: fails" '^status=1$' "$out"
expect "simulator that ends: names the device and its words" \
  'COM4 \(TOLEDO scale\) simulator ended.*cannot open fifo' "$(cat "$work/stderr")"
[ "$SECONDS" -lt 30 ] || { echo "FAIL: a simulator that ended was waited for"; fails=$((fails + 1)); }

# Answers late (after two seconds): waited for, its line handed back.
out=$(run_case 60 bash -c 'sleep 2; echo /dev/pts/77; sleep 30')
expect "late simulator: goes on" '^status=0$' "$out"
expect "late simulator: its device" '^value=/dev/pts/77$' "$(cat "$work/stdout")"

# A first line that is not a device is no sign of being ready.
out=$(run_case 1 bash -c 'echo warming up; sleep 30')
expect "wrong first line: fails" '^status=1$' "$out"

[ "$fails" -eq 0 ] && echo "all cases passed"
exit "$fails"
