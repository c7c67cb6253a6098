#!/usr/bin/env bash
# First speed figures: nginx on loopback limits every connection (limit_rate), vandu-fetch fetches
# a file over one or more connections, and the script prints the first progress lines it shows,
# beside the rate the server allows. Shows whether the first figures are honest about the opening
# burst (socket buffers and the first answers arrive at once). Run by hand; never part of
# scripts/test.
#
#   bench/first_speed/run.sh [--rate 2m] [--connections 1] [--size-mib 64] [--lines 5] [--build build/default]
set -euo pipefail

rate="2m"
connections=1
size_mib=64
lines=5
build="build/default"
work="${TMPDIR:-/tmp}"
while [[ $# -gt 0 ]]; do
  case "$1" in
    --rate) rate="$2"; shift 2 ;;
    --connections) connections="$2"; shift 2 ;;
    --size-mib) size_mib="$2"; shift 2 ;;
    --lines) lines="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    --work) work="$2"; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done

repo="$(cd "$(dirname "$0")/../.." && pwd)"
# shellcheck source=bench/lib/nginx.sh
source "$repo/bench/lib/nginx.sh"
fetch="$(vandu_fetch_program "$repo" "$build")" || exit 1

dir="$(mktemp -d "$work/vandu-bench-first-XXXXXX")"
nginx_pid=""
fetch_pid=""
cleanup() {
  [[ -n "$fetch_pid" ]] && kill "$fetch_pid" 2>/dev/null || true
  stop_bench_nginx
  rm -rf "$dir"
}
trap cleanup EXIT
mkdir -p "$dir/www" "$dir/out" "$dir/nginx"
random_file "$dir/www/file.bin" "$size_mib" > /dev/null

port="$(free_port)"
start_bench_nginx "$dir/nginx" "$port" "" "    root $dir/www;
    location / { limit_rate $rate; }"

echo "nginx limit_rate $rate per connection, $connections connection(s):"
"$fetch" --proxy none -c "$connections" -d "$dir/out" "http://127.0.0.1:$port/file.bin" 2>"$dir/progress" >/dev/null &
fetch_pid=$!
for _ in $(seq 600); do
  [[ "$(grep -c 'connections' "$dir/progress" 2>/dev/null || true)" -ge "$lines" ]] && break
  sleep 0.1
done
grep 'connections' "$dir/progress" | head -n "$lines"
