#!/usr/bin/env bash
# The media jobs against the tools alone, in the same round:
#   conversions: `vandu-media convert --print-args` (inspection, then the conversion with its
#     progress read and the final move) of a 30 s 1280x720 clip to mp4, webm, mp3 and gif and of a
#     4000x3000 picture (12 MP) to jpg and webp, against ffmpeg alone running the argument list it
#     printed; the inspection's share is reported apart ({"inspectedMs"}). Target: wall at most 1.05 x.
#   shrinks: `vandu-media shrink --print-args` of 60 s of 1920x1080 to 8 MB, 5 minutes of music to
#     2 MB and the 12 MP picture to 1 MB, against ffmpeg alone replaying every encode it printed;
#     the encodes per shrink, size / limit (0.85 to 1.00 for video and music, 0.60 to 1.00 for
#     pictures, never above 1.00) and the plan's estSize against the result. Target: wall at most
#     1.05 x.
#   ZIP: `vandu-media zip` of 2 GiB of mixed files (1 GiB already compressed under stored
#     suffixes, 1 GiB of text) against `zip -r -q -n <the same suffixes>`; target at most 1.2 x;
#     and the latency of a cancel (`--cancel-after`) halfway through.
# GNU time gives wall, CPU (user + system) and peak memory. Inputs are made once by ffmpeg from
# lavfi sources (and by /dev/urandom and base64 for the ZIP) and kept in the work folder's cache.
# Run by hand; never part of scripts/test.
#
#   bench/media_jobs/run.sh [--rounds 1] [--build build/default] [--work /tmp] [--only "convert shrink zip"]
set -euo pipefail

rounds=1
build="build/default"
work="/tmp"
only="convert shrink zip"
while [[ $# -gt 0 ]]; do
  case "$1" in
    --rounds) rounds="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    --work) work="$2"; shift 2 ;;
    --only) only="$2"; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done

repo="$(cd "$(dirname "$0")/../.." && pwd)"
media="$repo/$build/tools/vandu-media/vandu-media"
[[ -x "$media" ]] || { echo "build vandu-media first: cmake --build $build --target vandu-media" >&2; exit 1; }
for tool in ffmpeg ffprobe jq zip /usr/bin/time; do command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }; done
ffmpeg_path="$(command -v ffmpeg)"

cache="$work/vandu-bench-media-jobs"
mkdir -p "$cache/in" "$cache/tools" "$cache/out"
rm -f "$cache"/lists-*.txt
clip="$cache/in/clip.mp4" hd="$cache/in/hd.mp4" music="$cache/in/music.wav" picture="$cache/in/picture.png"
[[ -f "$clip" ]] || ffmpeg -v error -y -f lavfi -i testsrc2=size=1280x720:rate=30:duration=30 -f lavfi \
  -i sine=frequency=440:duration=30 -c:v libx264 -preset ultrafast -b:v 6M -c:a aac -shortest "$clip"
[[ -f "$hd" ]] || ffmpeg -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=30:duration=60 -f lavfi \
  -i sine=frequency=440:duration=60 -c:v libx264 -preset ultrafast -b:v 12M -c:a aac -shortest "$hd"
[[ -f "$music" ]] || ffmpeg -v error -y -f lavfi -i "sine=frequency=440:duration=300" -f lavfi \
  -i "anoisesrc=d=300:a=0.05" -filter_complex amix=inputs=2 -ac 2 "$music"
[[ -f "$picture" ]] || ffmpeg -v error -y -f lavfi -i testsrc2=size=4000x3000 -frames:v 1 -update 1 "$picture"

# shellcheck source=bench/lib/ffmpeg_replay.sh
source "$repo/bench/lib/ffmpeg_replay.sh"

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", (b > 0) ? a / b : 0 }'; }
clean_outputs() { find "$cache/in" -maxdepth 1 \( -name '*(small)*' -o -name '*.nuvextmp.*' -o -name 'clip (*' -o -name 'picture (*' \
  -o -name 'clip.webm' -o -name 'clip.mp3' -o -name 'clip.gif' -o -name 'picture.jpg' -o -name 'picture.webp' \) -delete; }

if [[ " $only " == *" convert "* ]]; then
  for ((round = 1; round <= rounds; round++)); do
    for c in "$clip mp4" "$clip webm" "$clip mp3" "$clip gif" "$picture jpg" "$picture webp"; do
      read -r file target <<<"$c"
      clean_outputs
      # The argument list comes from a first run; on even rounds ffmpeg alone goes first.
      [[ -f "$cache/lists-$target.txt" ]] || {
        "$media" --ffmpeg "$ffmpeg_path" convert --tools-dir "$cache/tools" --print-args "$file" "$target" >"$cache/lists-$target.txt"
        clean_outputs
      }
      if ((round % 2 == 0)); then plain=$(measure ffmpeg bash -c 'replay "$0"' "$cache/lists-$target.txt"); clean_outputs; fi
      job=$(measure job "$media" --ffmpeg "$ffmpeg_path" convert --tools-dir "$cache/tools" --print-args "$file" "$target")
      inspected=$(jq -r 'select(.inspectedMs) | .inspectedMs' "$cache/out.txt")
      clean_outputs
      if ((round % 2 == 1)); then plain=$(measure ffmpeg bash -c 'replay "$0"' "$cache/lists-$target.txt"); clean_outputs; fi
      job_wall=$(cut -d' ' -f2 <<<"$job") plain_wall=$(cut -d' ' -f2 <<<"$plain")
      net=$(awk -v a="$job_wall" -v i="$inspected" 'BEGIN { printf "%.2f", a - i / 1000 }')
      echo "convert round $round $(basename "$file") -> $target: $job | $plain | wall ratio $(ratio "$job_wall" "$plain_wall"), without the inspection $(ratio "$net" "$plain_wall") | inspection ${inspected} ms"
    done
  done
  clean_outputs
fi

if [[ " $only " == *" shrink "* ]]; then
  for ((round = 1; round <= rounds; round++)); do
    for c in "$hd 8000000" "$music 2000000" "$picture 1000000"; do
      read -r file limit <<<"$c"
      clean_outputs
      est=$("$media" --ffmpeg "$ffmpeg_path" plan --tools-dir "$cache/tools" "$file" "$limit" | jq -r '.estSize')
      [[ -f "$cache/lists-$limit.txt" ]] || {
        "$media" --ffmpeg "$ffmpeg_path" shrink --tools-dir "$cache/tools" --print-args "$file" "$limit" >"$cache/lists-$limit.txt"
        clean_outputs
      }
      if ((round % 2 == 0)); then plain=$(measure ffmpeg bash -c 'replay "$0"' "$cache/lists-$limit.txt"); clean_outputs; fi
      job=$(measure job "$media" --ffmpeg "$ffmpeg_path" shrink --tools-dir "$cache/tools" --print-args "$file" "$limit")
      cp "$cache/out.txt" "$cache/lists.txt"
      encodes=$(grep -c '^{"args"' "$cache/lists.txt")
      after=$(tail -n 1 "$cache/lists.txt" | jq -r '.after')
      size_ratio=$(tail -n 1 "$cache/lists.txt" | jq -r '.ratio')
      inspected=$(jq -r 'select(.inspectedMs) | .inspectedMs' "$cache/lists.txt")
      clean_outputs
      if ((round % 2 == 1)); then plain=$(measure ffmpeg bash -c 'replay "$0"' "$cache/lists.txt"); clean_outputs; fi
      job_wall=$(cut -d' ' -f2 <<<"$job") plain_wall=$(cut -d' ' -f2 <<<"$plain")
      net=$(awk -v a="$job_wall" -v i="$inspected" 'BEGIN { printf "%.2f", a - i / 1000 }')
      echo "shrink round $round $(basename "$file") to $limit: $job | $plain | wall ratio $(ratio "$job_wall" "$plain_wall"), without the inspection $(ratio "$net" "$plain_wall") (${inspected} ms) | ffmpeg runs $encodes | size/limit $size_ratio | estSize $est against $after"
    done
  done
  clean_outputs
fi

if [[ " $only " == *" zip "* ]]; then
  mixed="$cache/mixed"
  if [[ ! -f "$mixed/.made" ]]; then
    rm -rf "$mixed"
    mkdir -p "$mixed/photos" "$mixed/videos" "$mixed/text/logs"
    for i in $(seq 1 64); do head -c 8M /dev/urandom >"$mixed/photos/img_$i.jpg"; done
    for i in $(seq 1 8); do head -c 64M /dev/urandom >"$mixed/videos/clip_$i.mp4"; done
    for i in $(seq 1 16); do head -c 48M /dev/urandom | base64 -w 120 >"$mixed/text/logs/part_$i.log"; done
    touch "$mixed/.made"
  fi
  suffixes=".jpg:.jpeg:.png:.gif:.webp:.heic:.heif:.avif:.mp3:.m4a:.aac:.ogg:.opus:.flac:.mp4:.m4v:.mkv:.webm:.mov:.avi:.zip:.7z:.rar:.gz:.xz:.zst:.bz2:.tgz:.docx:.xlsx:.pptx:.epub:.odt:.apk:.jar:.dmg:.msi"
  for ((round = 1; round <= rounds; round++)); do
    rm -f "$cache/out/"*.zip
    job=$(measure job "$media" zip "$cache/out/ours.zip" "$mixed/photos" "$mixed/videos" "$mixed/text")
    plain=$(cd "$mixed" && measure zip zip -r -q -n "$suffixes" "$cache/out/info.zip" photos videos text)
    echo "zip round $round 2 GiB: $job | $plain | wall ratio $(ratio "$(cut -d' ' -f2 <<<"$job")" "$(cut -d' ' -f2 <<<"$plain")") | sizes $(stat -c %s "$cache/out/ours.zip") against $(stat -c %s "$cache/out/info.zip")"
    rm -f "$cache/out/"*.zip
    # 8192 chunks of 256 KiB are the 2 GiB: cancel halfway.
    cancel=$(measure cancel "$media" zip --cancel-after 4096 "$cache/out/cancelled.zip" "$mixed/photos" "$mixed/videos" "$mixed/text")
    echo "zip round $round cancel halfway: $cancel | $(jq -r 'select(.cancelMs) | "cancel took \(.cancelMs) ms"' "$cache/out.txt") | left: $(ls "$cache/out" | wc -l) files"
  done
fi
