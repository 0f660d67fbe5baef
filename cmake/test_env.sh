#!/usr/bin/env bash
# Runs one test with a home, a temporary folder and a station folder of its
# own, and fails it when anything was left in its home: a test keeps its
# files in the folders it is given, never in the user's. Checking the home
# afterwards holds for root too (CI runs as root, and file modes do not stop
# root). Home and station folder are made afresh under FOLDER and kept for a
# look; the temporary folder is a short one under /tmp (a server's socket
# path inside it must stay short), removed afterwards.
#   cmake/test_env.sh FOLDER COMMAND [ARGS...]
set -u
if [ $# -lt 2 ]; then
  echo "usage: test_env.sh FOLDER COMMAND [ARGS...]" >&2
  exit 2
fi
dir=$1
shift
rm -rf -- "$dir"
mkdir -p -- "$dir/home" "$dir/station" || exit 1
dir=$(cd "$dir" && pwd)
tmp=$(mktemp -d /tmp/kovar-test.XXXXXX) || exit 1
# Open as /tmp is: servers a test starts (PostgreSQL, CUPS) drop to users of
# their own and read their files below it.
chmod 1777 "$tmp"
export KOVAR_TEST_ENV=$dir HOME=$dir/home TMPDIR=$tmp KOVAR_STATION_DIR=$dir/station

"$@"
rc=$?

rm -rf -- "$tmp"
written=$(cd "$HOME" && find . -mindepth 1 | sort | head -n 20)
if [ -n "$written" ]; then
  echo "test_env.sh: the test wrote into its HOME ($HOME):" >&2
  sed 's/^/  /' <<<"$written" >&2
  [ "$rc" -ne 0 ] || rc=1
fi
exit "$rc"
