#!/usr/bin/env bash
# Serves 1,000 segments and one large file from nginx on loopback (from /dev/shm) and runs
# bench-stream-segments over them under /usr/bin/time, after its two in-memory measurements.
#   bench/stream_segments/run.sh --build build/default [--segment-kib 256] [--single-mib 1024]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../lib/nginx.sh"
build=build/default; segment_kib=256; single_mib=1024
while [[ $# -gt 0 ]]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --segment-kib) segment_kib=$2; shift 2 ;;
    --single-mib) single_mib=$2; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
bench="$build/bench/stream_segments/bench-stream-segments"
[[ -x "$bench" ]] || { echo "build bench-stream-segments first" >&2; exit 1; }
require_tools nginx curl /usr/bin/time
root=$(mktemp -d /dev/shm/bench-stream-segments.XXXXXX)
nginx_pid=""
trap '[[ -n "$nginx_pid" ]] && kill "$nginx_pid" 2>/dev/null; rm -rf "$root"' EXIT
mkdir -p "$root/www/s"
head -c $((segment_kib * 1024)) /dev/urandom > "$root/www/s/seg0.ts"
for i in $(seq 1 999); do ln "$root/www/s/seg0.ts" "$root/www/s/seg$i.ts"; done
# A sparse file: tmpfs serves its zeros without holding them.
truncate -s "${single_mib}M" "$root/www/single.mp4"
port=$(free_port)
start_bench_nginx "$root/nginx" "$port" "" "root $root/www;"
"$bench" views
"$bench" decrypt 64
/usr/bin/time -f 'wall %e s, user %U s, sys %S s, peak %M KiB' "$bench" fetch "http://127.0.0.1:$port/s" 8 1000
/usr/bin/time -f 'wall %e s, user %U s, sys %S s, peak %M KiB' \
  "$bench" single "http://127.0.0.1:$port/single.mp4" $((single_mib * 1024 * 1024))
