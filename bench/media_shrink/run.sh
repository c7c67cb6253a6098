#!/usr/bin/env bash
# A shrink against ffmpeg alone: `vandu-media shrink --print-args` (inspection, planning, every
# encode with its progress read, the size checks and the final move) on a 20 s 1280x720 clip, a
# minute of music and a 4000x3000 picture, each under a limit that needs a real encode; then the
# argument lists it printed are replayed by ffmpeg alone, one after another, in the same round.
# GNU time gives wall, CPU (user + system) and peak memory; the script prints each round, the
# medians, the wall ratio (target for the clip: at most 1.1 x the replay's; the short music and
# picture mostly show the fixed cost of inspecting, two ffprobe runs) and each size ÷ limit.
# Inputs are made once by ffmpeg from lavfi sources and kept in the work folder's cache. Run by
# hand; never part of scripts/test.
#
#   bench/media_shrink/run.sh [--rounds 3] [--build build/default] [--work /dev/shm]
set -euo pipefail

rounds=3
build="build/default"
work="/dev/shm"
while [[ $# -gt 0 ]]; do
  case "$1" in
    --rounds) rounds="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    --work) work="$2"; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done

repo="$(cd "$(dirname "$0")/../.." && pwd)"
media="$repo/$build/tools/vandu-media/vandu-media"
[[ -x "$media" ]] || { echo "build vandu-media first: cmake --build $build --target vandu-media" >&2; exit 1; }
for tool in ffmpeg jq /usr/bin/time; do command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }; done
ffmpeg_path="$(command -v ffmpeg)"

cache="$work/vandu-bench-shrink"
mkdir -p "$cache/in" "$cache/tools"
clip="$cache/in/clip.mp4" music="$cache/in/music.wav" picture="$cache/in/picture.png"
[[ -f "$clip" ]] || ffmpeg -v error -y -f lavfi -i testsrc2=size=1280x720:rate=30:duration=20 -f lavfi \
  -i sine=frequency=440:duration=20 -c:v libx264 -preset ultrafast -b:v 8M -c:a aac -shortest "$clip"
[[ -f "$music" ]] || ffmpeg -v error -y -f lavfi -i sine=frequency=440:duration=60 "$music"
[[ -f "$picture" ]] || ffmpeg -v error -y -f lavfi -i testsrc2=size=4000x3000 -frames:v 1 -update 1 "$picture"
# file and limit: 2 MB for the clip (about 760 kbit/s), 500 kB for the music, 400 kB for the picture.
cases=("$clip 2000000" "$music 500000" "$picture 400000")

# shellcheck source=bench/lib/ffmpeg_replay.sh
source "$repo/bench/lib/ffmpeg_replay.sh"

results=()
for ((round = 1; round <= rounds; round++)); do
  for c in "${cases[@]}"; do
    read -r file limit <<<"$c"
    rm -f "$cache/in/"*" (small)."*
    job=$(measure job "$media" --ffmpeg "$ffmpeg_path" shrink --tools-dir "$cache/tools" --print-args "$file" "$limit")
    cp "$cache/out.txt" "$cache/lists.txt"
    ratio=$(tail -n 1 "$cache/lists.txt" | jq -r '.ratio')
    rm -f "$cache/in/"*" (small)."*
    plain=$(measure ffmpeg bash -c 'replay "$0"' "$cache/lists.txt")
    echo "round $round $(basename "$file") (size/limit $ratio): $job | $plain"
    results+=("$(basename "$file") $job" "$(basename "$file") $plain")
  done
done
rm -f "$cache/in/"*" (small)."* "$cache/in/"*".nuvextmp."*

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
for c in "${cases[@]}"; do
  read -r file _ <<<"$c"
  name=$(basename "$file")
  job_wall=$(printf '%s\n' "${results[@]}" | awk -v n="$name" '$1 == n && $2 == "job" { print $3 }' | median)
  plain_wall=$(printf '%s\n' "${results[@]}" | awk -v n="$name" '$1 == n && $2 == "ffmpeg" { print $3 }' | median)
  job_rss=$(printf '%s\n' "${results[@]}" | awk -v n="$name" '$1 == n && $2 == "job" { print $5 }' | median)
  echo "$name: median wall job $job_wall s, ffmpeg $plain_wall s, ratio $(awk -v a="$job_wall" -v b="$plain_wall" 'BEGIN { printf "%.3f", (b > 0) ? a / b : 0 }') (clip target <= 1.1); job peak $job_rss KiB"
done
