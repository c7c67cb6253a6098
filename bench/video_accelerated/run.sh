#!/usr/bin/env bash
# The accelerated video download against yt-dlp on the same page: a video-only fragmented MP4 of
# 1280x720 (10 minutes by default, about 600 MB at 8 Mb/s) and its AAC audio, each with a global
# sidx, made by ffmpeg once into /dev/shm and served by nginx behind a JSON-LD page and its DASH
# manifest, plainly and under /slow/ with each connection throttled by limit_rate. Rounds of
# vandu-core-harness downloading the page's row with 8 connections (a fresh harness a round: the
# probe by the yt-dlp shim, the streams by the engine, the merge by ffmpeg) against
# `yt-dlp -N 8 -f video+audio --merge-output-format mp4`, and a 30 s section against
# `yt-dlp --download-sections`. Prints the median wall and CPU of each process tree (ffmpeg
# included) and the bytes nginx served, with the ratios to yt-dlp.
#   bench/video_accelerated/run.sh --build build/default [--minutes 10] [--rounds 3] [--rate 2m] [--log DIR]
#     [--only "plain slow section"]
# (--log DIR keeps each run's access log there, named by its start time in nanoseconds; --only
# runs the named comparisons alone.)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
checkout="$(cd "$here/../.." && pwd)"
source "$here/../lib/nginx.sh"
source "$here/../lib/median.sh"
build=build/default; minutes=10; rounds=3; rate=2m; logs=""; only="plain slow section"
while [[ $# -gt 0 ]]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --minutes) minutes=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --rate) rate=$2; shift 2 ;;
    --log) logs=$2; shift 2 ;;
    --only) only=$2; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
require_tools nginx curl ffmpeg ffprobe yt-dlp /usr/bin/time
harness="$checkout/$build/tools/vandu-core-harness/vandu-core-harness"
[[ -x "$harness" ]] || { echo "build vandu-core-harness first ($harness)" >&2; exit 1; }
shim="$checkout/testing/fake_tools/yt-dlp-2023"
deno="$checkout/testing/deno/node_modules/@deno/linux-x64-glibc/deno"
seconds=$((minutes * 60))
# The audio in 2 s fragments: in one fragment (ffmpeg's default without video keyframes) its index
# has one entry, and any section of it is the whole file.
media=/dev/shm/bench-video-accelerated-$minutes-f2
if [[ ! -f "$media/audio.m4a" ]]; then
  mkdir -p "$media.tmp"
  frag=(-movflags frag_keyframe+empty_moov+default_base_moof+global_sidx)
  ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i "testsrc=size=1280x720:rate=25:duration=$seconds" \
    -c:v libx264 -preset ultrafast -g 50 -b:v 8M -maxrate 8M -bufsize 16M -pix_fmt yuv420p "${frag[@]}" "$media.tmp/video.mp4"
  ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=$seconds" \
    -c:a aac -b:a 128k "${frag[@]}" -frag_duration 2000000 -f mp4 "$media.tmp/audio.m4a"
  mv "$media.tmp" "$media"
fi
work=$(mktemp -d /dev/shm/bench-video-accelerated-run.XXXXXX)
nginx_pid=""
trap 'stop_bench_nginx; rm -rf "$work"' EXIT
port=$(free_port)
origin="http://127.0.0.1:$port"
mkdir -p "$work/site"
for prefix in "" slow/; do
  cat > "$work/site/${prefix:+slow-}manifest.mpd" <<MPD
<?xml version="1.0" encoding="utf-8"?>
<MPD xmlns="urn:mpeg:dash:schema:mpd:2011" profiles="urn:mpeg:dash:profile:isoff-on-demand:2011" type="static"
     mediaPresentationDuration="PT${seconds}S" minBufferTime="PT2S">
  <Period id="0" start="PT0S">
    <AdaptationSet id="0" contentType="video" mimeType="video/mp4" segmentAlignment="true">
      <Representation id="720p" codecs="avc1.42c01f" bandwidth="8000000" width="1280" height="720" frameRate="25">
        <BaseURL>$origin/${prefix}media/video.mp4</BaseURL>
      </Representation>
    </AdaptationSet>
    <AdaptationSet id="1" contentType="audio" mimeType="audio/mp4" lang="en">
      <Representation id="audio" codecs="mp4a.40.2" bandwidth="128000" audioSamplingRate="44100">
        <BaseURL>$origin/${prefix}media/audio.m4a</BaseURL>
      </Representation>
    </AdaptationSet>
  </Period>
</MPD>
MPD
  cat > "$work/site/${prefix:+slow-}page.html" <<HTML
<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>Bench pattern</title>
<script type="application/ld+json">
{"@context": "https://schema.org", "@type": "VideoObject", "name": "Bench pattern",
 "contentUrl": "$origin/${prefix:+slow-}manifest.mpd", "encodingFormat": "application/dash+xml",
 "duration": "PT${seconds}S", "uploadDate": "2024-03-05"}
</script></head><body><p>A long test pattern.</p></body></html>
HTML
done
# A line per request: the path, the body bytes sent and the range asked for (kept with --log DIR).
start_bench_nginx "$work/nginx" "$port" "log_format sent '\$uri \$body_bytes_sent \"\$http_range\"';" \
  "access_log $work/nginx/access.log sent; root $work/site;
   location /media/ { alias $media/; }
   location /slow/media/ { alias $media/; limit_rate $rate; }"

# One harness round: a fresh harness on the folder harness_home made downloads page $1 (with the
# stored request's extra members $2) and quits. The harness runs under /usr/bin/time (into
# $work/time when $3 is "timed"), so the figures are its process tree's alone: this function's
# bash, which drives it through the pipes, is not the product's work.
harness_round() {
  local page="$1" extra="$2" dir="$work/home" times=/dev/null
  [[ ${3:-} == timed ]] && times="$work/time"
  mkfifo "$dir/in" "$dir/out"
  XDG_STATE_HOME="$dir/state" /usr/bin/time -f '%e %U %S' -o "$times" \
    "$harness" --data-dir "$dir/D" --download-dir "$work/out" <"$dir/in" >"$dir/out" 2>"$dir/err" &
  local hpid=$!
  exec 7>"$dir/in" 8<"$dir/out"
  echo 'add_items {"downloads":[{"url":"'"$page"'","kind":"video","fileName":"h.mp4","category":"video","request":{"pageUrl":"'"$page"'"'"$extra"'}}],"mode":{"type":"now"}}' >&7
  local line status=""
  while [[ -z "$status" ]]; do
    echo "wait_for itemUpdated 600" >&7
    while IFS= read -r -t 900 line <&8; do
      case "$line" in '{"reply":"wait_for"'*) break ;; esac
    done
    # Matched in the shell, without a jq start between the end and the quit: the item's status is
    # the only "status" member of the compact reply.
    case "$line" in
      *'"status":"completed"'*) status=ok ;;
      *'"status":"failed"'*) status=failed ;;
    esac
  done
  echo quit >&7
  exec 7>&- 8<&-
  wait "$hpid" || true
  [[ $status == ok ]] || { tail -20 "$dir/err" >&2; return 1; }
}

# Untimed, before every harness round: a fresh data folder whose settings already name the video
# tool, as a user's program starts with them (set after the start, they cost a second version run),
# and whose tools folder keeps the versions file an earlier start wrote (as a program that has run
# before: the first start of all reads the versions of ffmpeg and yt-dlp by running them).
harness_home() {
  local versions="$work/home/D/$versions_file"
  [[ -f "$versions" ]] && mv "$versions" "$work/$versions_file"
  rm -rf "$work/home"
  mkdir -p "$work/home/D/tools"
  ln -s "$deno" "$work/home/D/tools/deno"
  [[ -f "$work/$versions_file" ]] && mv "$work/$versions_file" "$versions"
  printf '%s\nquit\n' 'update_settings {"video":{"ytdlpPath":"'"$shim"'","accelerate":true}}' |
    XDG_STATE_HOME="$work/home/state" "$harness" --data-dir "$work/home/D" --download-dir "$work/out" \
      >/dev/null 2>"$work/home.err" || { cat "$work/home.err" >&2; return 1; }
}
versions_file=tool-versions.json

# wall, cpu (children included) and the bytes nginx sent for one run of "$@" (--inner: the
# command times its product into $work/time itself).
timed() {
  local inner=""
  if [[ $1 == --inner ]]; then inner=1; shift; fi
  : > "$work/nginx/access.log"
  if [[ -n "$inner" ]]; then
    rm -f "$work/time"
    "$@" > /dev/null 2> "$work/err" || { cat "$work/err" >&2; return 1; }
  else
    /usr/bin/time -f '%e %U %S' -o "$work/time" "$@" > /dev/null 2> "$work/err" || { cat "$work/err" >&2; return 1; }
  fi
  local bytes
  if [[ -n "$logs" ]]; then
    mkdir -p "$logs"
    cp "$work/nginx/access.log" "$logs/run-$(date +%s%N).log"
  fi
  bytes=$(awk '{ s += $2 } END { print s + 0 }' "$work/nginx/access.log")
  awk -v b="$bytes" '{ printf "%s %.2f %s\n", $1, $2 + $3, b }' "$work/time"
}

declare -A wall cpu sent
# run_tool NAME [--before FUNCTION] [--inner] COMMAND...: FUNCTION runs untimed before each round;
# --inner as timed's.
run_tool() {
  local name="$1" before="" inner=(); shift
  if [[ $1 == --before ]]; then before=$2; shift 2; fi
  if [[ $1 == --inner ]]; then inner=(--inner); shift; fi
  local walls="" cpus="" bytes=""
  for _ in $(seq "$rounds"); do
    rm -rf "$work/out"; mkdir -p "$work/out"
    [[ -z "$before" ]] || "$before"
    local line
    line=$(timed "${inner[@]}" "$@") || exit 1
    read -r w c b <<<"$line"
    walls+="$w"$'\n'; cpus+="$c"$'\n'; bytes+="$b"$'\n'
  done
  wall[$name]=$(printf '%s' "$walls" | median); cpu[$name]=$(printf '%s' "$cpus" | median)
  sent[$name]=$(printf '%s' "$bytes" | median)
}
report() {
  local label="$1" base="$2"; shift 2
  echo "== $label (median of $rounds rounds; ratios to $base)"
  printf '%-34s %9s %9s %12s %7s %7s %7s\n' tool wall_s cpu_s sent_MB wall_x cpu_x sent_x
  for name in "$base" "$@"; do
    awk -v n="$name" -v w="${wall[$name]}" -v c="${cpu[$name]}" -v s="${sent[$name]}" \
        -v bw="${wall[$base]}" -v bc="${cpu[$base]}" -v bs="${sent[$base]}" \
        'BEGIN { printf "%-34s %9.2f %9.2f %12.1f %7.2f %7.2f %7.2f\n", n, w, c, s / 1e6, w / bw, (bc > 0 ? c / bc : 0), (bs > 0 ? s / bs : 0) }'
  done
}

ytdlp=(python3 "$shim")
[[ -x "$shim" ]] && ytdlp=("$shim")
# One untimed round first, so that the timed ones start on a tools folder with its versions file.
mkdir -p "$work/out"
harness_home
harness_round "$origin/page.html" "" > /dev/null
for mode in plain slow; do
  [[ " $only " == *" $mode "* ]] || continue
  prefix=""; [[ $mode == slow ]] && prefix=slow-
  page="$origin/${prefix}page.html"
  unset wall cpu sent; declare -A wall cpu sent
  run_tool "yt-dlp -N 8" "${ytdlp[@]}" -q -N 8 -f "720p+audio" --merge-output-format mp4 -o "$work/out/y.%(ext)s" "$page"
  run_tool "vandu-core-harness (8 connections)" --before harness_home --inner harness_round "$page" "" timed
  report "$minutes min 720p, $([[ $mode == slow ]] && echo "limit_rate $rate per connection" || echo "no limit")" \
    "yt-dlp -N 8" "vandu-core-harness (8 connections)"
done

[[ " $only " == *" section "* ]] || exit 0
# A 30 s section from the middle, unthrottled; its share of the file is printed beside the bytes.
start=$((seconds / 2)); end=$((start + 30))
page="$origin/page.html"
unset wall cpu sent; declare -A wall cpu sent
run_tool "yt-dlp --download-sections" "${ytdlp[@]}" -q -N 8 -f "720p+audio" --merge-output-format mp4 \
  --download-sections "*$start-$end" -o "$work/out/y.%(ext)s" "$page"
run_tool "vandu-core-harness (section)" --before harness_home --inner harness_round "$page" ",\"section\":{\"start\":$start,\"end\":$end}" timed
report "30 s section of $minutes min" "yt-dlp --download-sections" "vandu-core-harness (section)"
total=$(( $(stat -c %s "$media/video.mp4") + $(stat -c %s "$media/audio.m4a") ))
awk -v t="$total" -v m="$minutes" 'BEGIN { printf "share of 30 s in both files: %.1f MB\n", t * 30 / (m * 60) / 1e6 }'
