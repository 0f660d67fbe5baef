#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build/fuzz (only those targets)
# and runs each for a bounded time. Exits non-zero on a crash, a hang, a leak
# or a sanitizer report; the failing input is left in build/fuzz/artifacts.
#   fuzz/run.sh [seconds per target]     (default 60, or FUZZ_SECONDS)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
secs=${1:-${FUZZ_SECONDS:-60}}
build=$root/build/fuzz
targets=(balanca)

mkdir -p "$build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DKOVAR_FUZZ=ON -DKOVAR_SANITIZE=ON >"$build/configure.log" 2>&1 ||
  { cat "$build/configure.log" >&2; exit 1; }
ninja -C "$build" -j "${FUZZ_JOBS:-3}" "${targets[@]/%/_fuzz}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
for t in "${targets[@]}"; do
  corpus=$build/corpus/$t
  mkdir -p "$corpus" "$build/artifacts"
  echo "fuzzing $t for ${secs}s"
  # Its own home, temporary and station folders, as every test has.
  bash "$root/cmake/test_env.sh" "$build/env/$t" "$build/fuzz/${t}_fuzz" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/${t}-" \
    "$corpus" "$root/fuzz/seeds/$t" 2>"$build/$t.log" ||
    { tail -n 60 "$build/$t.log" >&2; echo "fuzz/run.sh: $t failed (log: $build/$t.log)" >&2; exit 1; }
  tail -n 12 "$build/$t.log"
done
