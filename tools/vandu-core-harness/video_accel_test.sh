#!/bin/bash
# Accelerated video items end to end: the JSON-LD pages of testing/video_fixtures/ (a DASH pair of
# fragmented MP4 and M4A, a WebM pair of VP9 and Opus) served by nginx (vandu-video-pages), probed
# by Debian's yt-dlp behind the test shim, their streams fetched by the engine and put together by
# Debian's ffmpeg. The whole video and a section of 2 to 4 s each come out with video and audio
# of the right length, the stages logged in order, the work folder gone and the tool run only
# for the probe. Skipped (77) without the tools.
set -euo pipefail
. "$(dirname "$0")/video_session.sh"

ask 'update_settings {"video":{"ytdlpPath":"'"$shim"'","accelerate":true}}' >/dev/null

# Adds the page $1 as a video item named $2 with the stored request's extra members $3 (JSON,
# starting with a comma, or empty) and waits until it completes; prints the item.
download() {
  local added id event
  added=$(ask 'add_items {"downloads":[{"url":"'"$1"'","kind":"video","fileName":"'"$2"'","category":"video","request":{"pageUrl":"'"$1"'"'"$3"'}}],"mode":{"type":"now"}}')
  id=$(jq -r '.[0].id' <<<"$added")
  for _ in $(seq 200); do
    event=$(reply "wait_for itemUpdated 120")
    [ "$(jq -r .ok <<<"$event")" = true ] || fail "no update of $id: $event"
    case "$(jq -r --arg id "$id" 'select(.result.payload.id == $id) | .result.payload.status' <<<"$event")" in
      completed) jq -c .result.payload <<<"$event"; return 0 ;;
      failed) fail "$2 failed: $(jq -r .result.payload.error <<<"$event")" ;;
    esac
  done
  fail "$2 never completed"
}
# Checks item $1 (JSON): video and audio, a length of $2 s within 0.1, its stages $3... in order
# in the log, and no work folder.
check() {
  local item=$1 length=$2 id file types duration at=0 line
  shift 2
  id=$(jq -r .id <<<"$item")
  file="$(jq -r .saveDir <<<"$item")/$(jq -r .fileName <<<"$item")"
  [ -f "$file" ] || fail "no file at $file"
  # Beside them, the page's chapters may come as a data stream.
  types=$(/usr/bin/ffprobe -v error -show_entries stream=codec_type -of csv=p=0 "$file" | grep -E '^(audio|video)$' |
    sort -u | tr '\n' ' ')
  expect "streams of $file" "$types" "audio video "
  duration=$(/usr/bin/ffprobe -v error -show_entries format=duration -of csv=p=0 "$file")
  awk -v d="$duration" -v want="$length" 'BEGIN { exit !(d >= want - 0.1 && d <= want + 0.1) }' ||
    fail "length of $file: expected $length s, got $duration"
  for stage in "$@"; do
    line=$(grep -n "video job $id: $stage" "$work/err" | head -1 | cut -d: -f1)
    [ -n "$line" ] || fail "no stage \"$stage\" logged for $id"
    [ "$line" -gt "$at" ] || fail "stage \"$stage\" logged out of order for $id"
    at=$line
  done
  grep -q "video job $id: yt-dlp: " "$work/err" && fail "the video tool downloaded $id"
  [ ! -e "$(jq -r .saveDir <<<"$item")/.vandu-${id:0:12}" ] || fail "the work folder of $id is still there"
  return 0
}

for page in json_ld json_ld_webm; do
  whole=$(download "$origin/$page.html" "$page.mp4" "")
  check "$whole" 6 "Resolving formats" "Muxing with ffmpeg" "Merging video and audio"
  part=$(download "$origin/$page.html" "$page-part.mp4" ',"section":{"start":2,"end":4}')
  check "$part" 2 "Resolving formats" "Finding the part" "Cutting the part"
done

end_video_session
