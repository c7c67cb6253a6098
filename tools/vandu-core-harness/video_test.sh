#!/bin/bash
# Video items end to end: Debian's yt-dlp behind the test shim as the custom yt-dlp, Debian's
# ffmpeg and ffprobe on PATH, the npm deno in the tools folder, the pages of testing/video_fixtures/
# served by nginx (vandu-video-pages). The probe answers and its cache answers again; the HLS page,
# confirmed in the video window's form, completes under the item's own name with video and audio,
# its stages logged in order; a throttled page paused during the run ends paused without a resume
# value and probes again when started, and a redownload while it runs removes its work folder; a
# missing page fails with the tool's text. Skipped (77) without the tools.
set -euo pipefail
. "$(dirname "$0")/video_session.sh"


ask 'update_settings {"video":{"ytdlpPath":"'"$shim"'","accelerate":false}}' >/dev/null

page="$origin/hls/master.m3u8"
probed=$(ask "probe_video $page")
expect "probe_video kind" "$(jq -r .kind <<<"$probed")" video
expect "probe_video again, another context" "$(ask "probe_video $page {\"cookies\":\"a=1\"}")" "$probed"

# The video window's answer for the page: its first choice, titled Clip, started now.
vid=$(jq -r .id <<<"$(ask "open_video_url $page")")
choice=$(jq -c '.choices[0]' <<<"$probed")
expect confirm_video "$(ask 'confirm_video {"captureId":"'"$vid"'","pageUrl":"'"$page"'","title":"Clip","choice":'"$choice"',"mode":{"type":"now"}}')" 1
added=$(ask "wait_for itemsAdded 10")
id=$(jq -r '.payload[0].id' <<<"$added")
expect "confirmed item" "$(jq -r '.payload[0] | .kind + " " + .category + " " + .fileName' <<<"$added")" "video video Clip.mp4"
done_item=$(ask "wait_for completed 120")
expect "completed item" "$(jq -r '.payload.id + " " + .payload.fileName' <<<"$done_item")" "$id Clip.mp4"
folder=$(jq -r '.payload.saveDir' <<<"$done_item")
expect "the video category's folder" "$folder" "$work/dl/Video"
file="$folder/Clip.mp4"
[ -f "$file" ] || fail "no file at $file"
types=$(/usr/bin/ffprobe -v error -show_entries stream=codec_type -of csv=p=0 "$file" | sort -u | tr '\n' ' ')
expect "streams" "$types" "audio video "
for stage in "Preparing yt-dlp" "Resolving formats" "yt-dlp: forced"; do
  grep -q "video job $id: $stage" "$work/err" || fail "no stage \"$stage\" logged"
done

# Waits for a progress event showing bytes of item $1.
wait_for_bytes() {
  local event
  for _ in $(seq 200); do
    event=$(ask "wait_for progress 60") || fail "no progress of $1"
    [ "$(jq --arg id "$1" '[.payload[] | select(.id == $id and .downloaded > 0)] | length' <<<"$event")" -gt 0 ] && return 0
  done
  fail "no bytes of $1"
}
# Waits for item $1's update to status $2; prints the item. Another final status ends the wait.
# (A failure inside $(...) ends only that subshell: each one is checked.)
wait_for_status() {
  local event status
  for _ in $(seq 200); do
    event=$(ask "wait_for itemUpdated 60") || fail "item $1 never became $2"
    status=$(jq -r --arg id "$1" 'select(.payload.id == $id) | .payload.status' <<<"$event")
    case "$status" in
      "$2") jq -c .payload <<<"$event"; return 0 ;;
      completed|failed) fail "item $1 became $status, not $2" ;;
    esac
  done
  fail "item $1 never became $2"
}

# A throttled page: paused during the run (no resume value), started again (probed again), then
# redownloaded while it runs (its work folder goes) and deleted.
slow="$origin/slow/hls/master.m3u8"
added=$(ask 'add_items {"downloads":[{"url":"'"$slow"'","kind":"video","fileName":"Slow.mp4","category":"video","request":{"pageUrl":"'"$slow"'"}}],"mode":{"type":"now"}}')
sid=$(jq -r '.[0].id' <<<"$added")
wait_for_bytes "$sid"
ask "pause_items $sid" >/dev/null
paused=$(wait_for_status "$sid" paused)
expect "paused resume value" "$(jq -c .resume <<<"$paused")" null
# The progress seen so far goes: what comes after the start is the new run's, which downloads
# once it has probed again.
while [ "$(jq -r .ok <<<"$(reply "wait_for progress 0")")" = true ]; do :; done
ask "start_items $sid" >/dev/null
wait_for_bytes "$sid"
expect "probes of the slow page" "$(grep -c "video job $sid: Resolving formats" "$work/err")" 2
work_dir="$work/dl/Video/.vandu-${sid:0:12}"
mkdir -p "$work_dir/streams"
ask "redownload $sid" >/dev/null
[ ! -e "$work_dir" ] || fail "the work folder of $sid is still there after the redownload"
ask "delete_items --permanent $sid" >/dev/null

missing=$(ask 'add_items {"downloads":[{"url":"'"$origin"'/missing.html","kind":"video","request":{}}],"mode":{"type":"now"}}')
failed=$(ask "wait_for failed 120")
expect "failed item" "$(jq -r .payload.id <<<"$failed")" "$(jq -r '.[0].id' <<<"$missing")"
case "$(jq -r .payload.error <<<"$failed")" in
  "yt-dlp failed (exit code 1): "*) ;;
  *) fail "unexpected failure text: $(jq -r .payload.error <<<"$failed")" ;;
esac

end_video_session
