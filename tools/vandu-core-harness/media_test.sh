#!/bin/bash
# The tools window's media jobs end to end with Debian's ffmpeg and ffprobe on PATH: a generated
# WAV is inspected and planned, converted to MP3 through media_start, its mediaJob events go
# queued, preparing, running and done, and the output opens in ffprobe; a shrink below the size
# limit and a request without files are refused with no job; the list is cleared of the finished
# job. Skipped (77) without the tools.
set -euo pipefail
harness="$1"
for need in /usr/bin/ffmpeg /usr/bin/ffprobe /usr/bin/jq; do
  [ -e "$need" ] || { echo "skipped: $need is missing (scripts/setup installs it)"; exit 77; }
done
source "$(dirname "$0")/harness_session.sh"

mkdir -p "$work/m"
clip="$work/m/clip.wav"
/usr/bin/ffmpeg -v error -f lavfi -i sine=frequency=440:duration=2 -ac 1 "$clip"
start_harness PATH=/usr/bin:/bin

files=$(ask "media_inspect $clip")
expect "the inspected kind" "$(jq -r '.[0].kind' <<<"$files")" audio
expect "the inspected targets offer mp3" "$(jq -r '.[0].targets | index("mp3") != null' <<<"$files")" true
plans=$(ask "media_plan {\"files\":$files,\"targetBytes\":10000000}")
expect "a small file needs no shrink" "$(jq -r '.[0].verdict' <<<"$plans")" alreadySmall

expect "a shrink below the limit" \
  "$(refused "media_start {\"op\":\"shrink\",\"paths\":[\"$clip\"],\"targetBytes\":9999,\"label\":\"Tiny\"}")" \
  "the size limit is too small"
expect "a request of empty paths" "$(refused 'media_start {"op":"convert","paths":[""],"target":"mp3"}')" "no files"
expect "no job from the refusals" "$(ask media_jobs)" "[]"

jobs=$(ask "media_start {\"op\":\"convert\",\"paths\":[\"$clip\"],\"target\":\"mp3\"}")
id=$(jq -r '.[0].id' <<<"$jobs")
expect "the new job's state" "$(jq -r '.[0].state' <<<"$jobs")" queued
expect "the new job's quality" "$(jq -r '.[0].op.quality' <<<"$jobs")" standard

# The job's events, each state once in order (progress reports repeat "running"), up to its end.
states=""
while :; do
  event=$(ask "wait_for mediaJob 120")
  [ "$(jq -r .payload.id <<<"$event")" = "$id" ] || continue
  state=$(jq -r .payload.state <<<"$event")
  case " $states " in *" $state "*) ;; *) states="${states:+$states }$state" ;; esac
  case "$state" in done | failed | cancelled) break ;; esac
done
expect "the job's states" "$states" "queued preparing running done"
output=$(jq -r .payload.output <<<"$event")
expect "the output beside the input" "$output" "$work/m/clip.mp3"
/usr/bin/ffprobe -v error -show_entries stream=codec_name -of csv=p=0 "$output" | grep -qx mp3 \
  || fail "ffprobe does not read an mp3 stream in $output"
expect "the recorded size" "$(jq -r .payload.after <<<"$event")" "$(stat -c %s "$output")"
grep -q "clip.wav → $output (" "$work/err" || fail "no log line of the finished job"

expect "the listed job" "$(ask media_jobs | jq -r '.[0].state')" done
expect "media_cancel of an ended job" "$(ask "media_cancel $id")" null
expect "the cleared list" "$(ask media_clear)" "[]"
expect "the list after clearing" "$(ask media_jobs)" "[]"
echo quit >&3
wait "$pid"
pid=
