#!/usr/bin/env bash
# Seconds of set-up work in a repeated ./run demo: from the command to the
# moment the host is started (the line the demo prints just before it).
# Runs the demo once to build and load everything, then N more times.
#   bench/demo_restart.sh [N]      (default 5; headless: no display needed)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
n=${1:-5}
unset DISPLAY WAYLAND_DISPLAY

# Prints the seconds until the demo announced the host, and lets it finish.
one_run() {
  local start line took=
  start=$(date +%s.%N)
  while IFS= read -r line; do
    if [ -z "$took" ] && [[ $line == "scale simulator on "* ]]; then
      took=$(awk -v s="$start" -v e="$(date +%s.%N)" 'BEGIN { printf "%.2f", e - s }')
    fi
  done < <("$root/run" demo 2>&1)
  [ -n "$took" ] || { echo "demo_restart.sh: the demo did not reach the host" >&2; return 1; }
  echo "$took"
}

echo "first run (builds and loads what is missing): $(one_run) s"
times=()
for _ in $(seq "$n"); do times+=("$(one_run)"); done
printf 'repeated runs: %s s\n' "${times[*]}"
printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {printf "median: %s s\n", a[int((NR+1)/2)]}'
