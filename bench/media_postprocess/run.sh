#!/usr/bin/env bash
# The post-processing job against ffmpeg alone: a stream-copy merge of a video-only mp4 and an AAC
# file of about 1 GiB together into one mp4 (the accelerated download's usual case). The job runs
# as `vandu-media postprocess` (input checks, the argument list, ffmpeg with its progress read,
# the rename); ffmpeg alone runs the same argument list the job builds. Rounds alternate; GNU
# time gives wall, CPU (user + system) and peak memory; the script prints each round, then the
# medians and the wall ratio (target: at most 1.05 x ffmpeg's). The inputs are made once by
# ffmpeg from lavfi sources and kept in the work folder's cache. Run by hand; never part of
# scripts/test.
#
#   bench/media_postprocess/run.sh [--rounds 5] [--build build/default] [--work /dev/shm] [--size-mib 1024]
set -euo pipefail

rounds=5
build="build/default"
work="/dev/shm"
size_mib=1024
while [[ $# -gt 0 ]]; do
  case "$1" in
    --rounds) rounds="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    --work) work="$2"; shift 2 ;;
    --size-mib) size_mib="$2"; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done

repo="$(cd "$(dirname "$0")/../.." && pwd)"
media="$repo/$build/tools/vandu-media/vandu-media"
[[ -x "$media" ]] || { echo "build vandu-media first: cmake --build $build --target vandu-media" >&2; exit 1; }
for tool in ffmpeg /usr/bin/time; do command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }; done
ffmpeg_path="$(command -v ffmpeg)"

cache="$work/vandu-bench-postprocess-$size_mib"
mkdir -p "$cache"
video="$cache/v.f137.mp4"
audio="$cache/v.f140.m4a"
if [[ ! -f "$video" || ! -f "$audio" ]]; then
  # Ten seconds at a high rate, then looped by stream copy up to the size.
  ffmpeg -v error -y -f lavfi -i testsrc2=size=1280x720:rate=30:duration=10 -c:v libx264 -preset ultrafast \
    -b:v 80M -g 30 "$cache/chunk.mp4"
  chunk=$(stat -c %s "$cache/chunk.mp4")
  loops=$(( size_mib * 1048576 / chunk ))
  ffmpeg -v error -y -stream_loop "$loops" -i "$cache/chunk.mp4" -c copy "$video.tmp.mp4"
  mv "$video.tmp.mp4" "$video"
  seconds=$(( (loops + 1) * 10 ))
  ffmpeg -v error -y -f lavfi -i "sine=frequency=440:duration=$seconds" -c:a aac -b:a 128k "$audio.tmp.m4a"
  mv "$audio.tmp.m4a" "$audio"
  rm -f "$cache/chunk.mp4"
fi
seconds=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$video")

out="$cache/out"
mkdir -p "$out"
cat > "$cache/request.json" <<JSON
{"duration":$seconds,"files":[{"name":"v.f137.mp4","path":"$video","role":"video"},
 {"name":"v.f140.m4a","path":"$audio","role":"audio"}],"output":"$out/job.mp4","removeInputs":false,"container":"mp4"}
JSON
# The list the job builds for this request (its unit tests pin it), written to another name.
plain_args=(-hide_banner -nostdin -y -loglevel error -nostats -progress pipe:1 -i "$video" -i "$audio"
            -map 0:v:0 -map 1:a:0 -c copy -map_chapters -1 -movflags +faststart -f mp4 "$out/plain.mp4")

measure() {  # measure NAME COMMAND... ; prints "NAME wall cpu maxrss_kib"
  local name="$1"; shift
  /usr/bin/time -o "$cache/time.txt" -f '%e %U %S %M' "$@" >/dev/null 2>"$cache/stderr.txt" ||
    { echo "$name failed:" >&2; cat "$cache/stderr.txt" >&2; exit 1; }
  read -r wall user sys rss <"$cache/time.txt"
  printf '%s %s %s %s\n' "$name" "$wall" "$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.2f", u + s }')" "$rss"
}

results=()
for ((round = 1; round <= rounds; round++)); do
  sync
  job=$(measure job "$media" --ffmpeg "$ffmpeg_path" postprocess "$cache/request.json")
  sync
  plain=$(measure ffmpeg "$ffmpeg_path" "${plain_args[@]}")
  echo "round $round: $job | $plain"
  results+=("$job" "$plain")
  rm -f "$out/job.mp4" "$out/plain.mp4"
done

median() {  # median NAME FIELD
  printf '%s\n' "${results[@]}" | awk -v n="$1" -v f="$2" '$1 == n { print $f }' | sort -n |
    awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
job_wall=$(median job 2); plain_wall=$(median ffmpeg 2)
echo "median job:    wall $job_wall s, cpu $(median job 3) s, peak $(median job 4) KiB"
echo "median ffmpeg: wall $plain_wall s, cpu $(median ffmpeg 3) s, peak $(median ffmpeg 4) KiB"
ratio=$(awk -v a="$job_wall" -v b="$plain_wall" 'BEGIN { printf "%.3f", a / b }')
echo "wall ratio job/ffmpeg: $ratio (target at most 1.05)"
