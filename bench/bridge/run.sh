#!/bin/bash
# The page bridge's benchmark: WebKitGTK (bench-bridge under its own display) and the test
# bridge (vandu --test-bridge with the tests' page, driven in Chromium).
# Usage: bench/bridge/run.sh [--build build/default] [--batches 200] [--seconds 10]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=build/default
batches=200
seconds=10
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --batches) batches=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
build=$(cd "$root" && realpath "$build")

"$root/testing/gui/run-gui-test" "$build/bench/bridge/bench-bridge" "$batches" "$seconds"

work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/data"
HOME="$work/home" NUVEX_DATA_DIR="$work/data" XDG_STATE_HOME="$work/state" \
  "$build/app/program/vandu" --test-bridge=127.0.0.1:0 --pages "$root/app/tests/page" >"$work/out" 2>"$work/err" &
pid=$!
for _ in $(seq 100); do
  grep -q '^test-bridge ' "$work/out" && break
  sleep 0.1
done
read -r _ url _ token <"$work/out"
node "$here/testbridge.mjs" "$url" "$token" "$batches"
