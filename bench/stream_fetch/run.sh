#!/usr/bin/env bash
# A 1,000-segment HLS stream (made by ffmpeg once into /dev/shm) served by nginx on loopback, with
# each connection throttled by limit_rate (sendfile off and 16 KiB output buffers, so that a small
# segment is paced too rather than handed to the socket whole) and without it. Rounds of:
# vandu-fetch -c 8 (segments joined, no remux, and once with the remux), aria2c -j 8 over the list
# of segment URLs, yt-dlp -N 8 when installed, and ffmpeg -i URL -c copy (one connection). Prints the median wall time, CPU
# (user + system, children included) and peak memory of each, with the ratios to aria2c.
#   bench/stream_fetch/run.sh --build build/default [--rounds 3] [--rate 1m] [--segments 1000]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
checkout="$(cd "$here/../.." && pwd)"
source "$here/../lib/nginx.sh"
source "$here/../lib/median.sh"
build=build/default; rounds=3; rate=1m; segments=1000
while [[ $# -gt 0 ]]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --rate) rate=$2; shift 2 ;;
    --segments) segments=$2; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
require_tools nginx curl ffmpeg aria2c /usr/bin/time
fetch=$(vandu_fetch_program "$checkout" "$build")
stream=/dev/shm/bench-stream-fetch-$segments
if [[ ! -f "$stream/index.m3u8" ]]; then
  mkdir -p "$stream.tmp"
  ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i "testsrc=size=640x360:rate=25:duration=$segments" \
    -c:v libx264 -preset ultrafast -g 25 -b:v 1M -f hls -hls_time 1 -hls_playlist_type vod \
    -hls_segment_filename "$stream.tmp/seg%d.ts" "$stream.tmp/index.m3u8"
  mv "$stream.tmp" "$stream"
fi
work=$(mktemp -d /dev/shm/bench-stream-fetch-run.XXXXXX)
nginx_pid=""
trap '[[ -n "$nginx_pid" ]] && kill "$nginx_pid" 2>/dev/null; rm -rf "$work"' EXIT
port=$(free_port)
start_bench_nginx "$work/nginx" "$port" "" "root $stream; location /slow/ { alias $stream/; limit_rate $rate; sendfile off; output_buffers 1 16k; }"
for path in "" slow/; do
  grep -v '^#' "$stream/index.m3u8" | sed "s|^|http://127.0.0.1:$port/$path|" > "$work/list-${path%/}"
done

# One timed run: wall, cpu, peak KiB.
timed() {
  /usr/bin/time -f '%e %U %S %M' -o "$work/time" "$@" > /dev/null 2> "$work/err" || { cat "$work/err" >&2; return 1; }
  awk '{ printf "%s %.2f %s\n", $1, $2 + $3, $4 }' "$work/time"
}


declare -A wall cpu peak
run_tool() {
  local name="$1" count="$2"; shift 2
  local walls="" cpus="" peaks=""
  for _ in $(seq "$count"); do
    rm -rf "$work/out"; mkdir -p "$work/out"
    read -r w c p < <(timed "$@")
    walls+="$w"$'\n'; cpus+="$c"$'\n'; peaks+="$p"$'\n'
  done
  wall[$name]=$(printf '%s' "$walls" | median); cpu[$name]=$(printf '%s' "$cpus" | median)
  peak[$name]=$(printf '%s' "$peaks" | median)
}

report() {
  local label="$1"; shift
  echo "== $label (median of the rounds; ratios to aria2c)"
  printf '%-26s %9s %9s %10s %7s %7s\n' tool wall_s cpu_s peak_MiB wall_x cpu_x
  for name in "$@"; do
    [[ -n "${wall[$name]:-}" ]] || continue
    awk -v n="$name" -v w="${wall[$name]}" -v c="${cpu[$name]}" -v p="${peak[$name]}" \
        -v aw="${wall[aria2c]}" -v ac="${cpu[aria2c]}" \
        'BEGIN { printf "%-26s %9.2f %9.2f %10.1f %7.2f %7.2f\n", n, w, c, p / 1024, w / aw, (ac > 0 ? c / ac : 0) }'
  done
}

for mode in plain slow; do
  path=""; [[ $mode == slow ]] && path=slow/
  url="http://127.0.0.1:$port/${path}index.m3u8"
  list="$work/list-${path%/}"
  unset wall cpu peak; declare -A wall cpu peak
  run_tool aria2c "$rounds" aria2c -q -j 8 -x 1 -i "$list" -d "$work/out" --allow-overwrite=true --auto-file-renaming=false
  run_tool "vandu-fetch -c 8" "$rounds" "$fetch" "$url" -d "$work/out" -c 8 --no-remux -q
  run_tool "vandu-fetch -c 8 (remux)" 1 "$fetch" "$url" -d "$work/out" -c 8 -q
  if command -v yt-dlp > /dev/null; then
    run_tool "yt-dlp -N 8" "$rounds" yt-dlp -q -N 8 -o "$work/out/y.%(ext)s" "$url"
  fi
  run_tool "ffmpeg -c copy" 1 ffmpeg -hide_banner -loglevel error -nostdin -y -i "$url" -c copy "$work/out/f.ts"
  [[ $mode == slow ]] && label="limit_rate $rate per connection" || label="no limit"
  report "$segments segments, $(du -sh "$stream" | cut -f1), $label" aria2c "vandu-fetch -c 8" "vandu-fetch -c 8 (remux)" "yt-dlp -N 8" "ffmpeg -c copy"
done
