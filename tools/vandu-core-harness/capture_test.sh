#!/bin/bash
# The capture flow's commands, one Core operation each, on addresses that are never probed or only
# reach a closed loopback port: streams, batches, a torrent, video requests, pending captures, the
# archive peek's lines and copied links.
set -euo pipefail
harness="$1"
reply_seconds=20
source "$(dirname "$0")/harness_session.sh"
start_harness

closed=http://127.0.0.1:9

item=$(ask 'add_stream {"stream":{"url":"'$closed'/v/index.m3u8","kind":"hls"},"title":"Lecture.m3u8"}')
expect add_stream "$(jq -r '.kind + " " + .fileName' <<<"$item")" "hls Lecture.mp4"

batch=$(ask "batch_from_pattern $closed/img[1-3].jpg")
id=$(jq -r .id <<<"$batch")
expect batch_from_pattern "$(jq -r '.title + " " + (.entries | map(.fileName + ":" + .category) | join(","))' <<<"$batch")" \
  "Batch download img1.jpg:images,img2.jpg:images,img3.jpg:images"
expect get_batch "$(ask "get_batch $id")" "$batch"
added=$(ask 'confirm_batch {"id":"'$id'","urls":["'$closed'/img2.jpg"],"mode":{"type":"later"}}')
expect confirm_batch "$(jq -r 'map(.fileName + " " + .status) | join(",")' <<<"$added")" "img2.jpg idle"
expect "confirm_batch again" "$(jq -r .error <<<"$(reply 'confirm_batch {"id":"'$id'"}')")" "batch expired"
expect "get_batch after" "$(ask "get_batch $id")" null

opened=$(ask 'open_batch {"title":"T","entries":[{"url":"'$closed'/a.zip"},{"url":"'$closed'/a.zip","fileName":"b.zip"}]}')
expect open_batch "$(jq -r '.entries | map(.fileName) | join(",")' <<<"$opened")" "a.zip"
expect cancel_batch "$(ask "cancel_batch $(jq -r .id <<<"$opened")")" null
expect "get_batch cancelled" "$(ask "get_batch $(jq -r .id <<<"$opened")")" null

torrent=$(ask 'add_torrent {"source":{"type":"url","value":"magnet:?xt=urn:btih:0123456789abcdef0123456789abcdef01234567"},"name":"magnet","mode":{"type":"later"}}')
expect add_torrent "$(jq -r '.kind + " " + .status + " " + .category' <<<"$torrent")" "torrent idle other"

video=$(ask "open_video_url https://www.youtube.com/watch?v=abc")
vid=$(jq -r .id <<<"$video")
expect open_video_url "$(jq -c 'keys_unsorted' <<<"$video")" '["id","pageUrl","title","streams","preselected"]'
expect get_video "$(ask "get_video $vid")" "$video"
expect cancel_video "$(ask "cancel_video $vid")" null
expect "get_video cancelled" "$(ask "get_video $vid")" null
vid=$(jq -r .id <<<"$(ask "open_video_url https://www.youtube.com/watch?v=abc")")
expect confirm_video "$(ask 'confirm_video {"captureId":"'$vid'","pageUrl":"https://www.youtube.com/watch?v=abc","title":"Clip","mode":{"type":"later"}}')" 1
expect "get_video confirmed" "$(ask "get_video $vid")" null
expect "confirm_video refused" "$(jq -r .error <<<"$(reply 'confirm_video {"entries":[7]}')")" \
  "data did not match any variant of untagged enum VideoEntryIn at line 1 column 13"

capture=$(ask "add_url $closed/live/index.m3u8")
cid=$(jq -r .id <<<"$capture")
expect add_url "$(jq -r '[.kind, .source, .probing, .fileName] | map(tostring) | join(" ")' <<<"$capture")" \
  "hls manual false index.m3u8"
expect get_capture "$(ask "get_capture $cid")" "$capture"
confirmed=$(ask 'confirm_capture {"id":"'$cid'","fileName":"talk.m3u8","mode":{"type":"later"}}')
expect confirm_capture "$(jq -r '.fileName + " " + .status' <<<"$confirmed")" "talk.m3u8 idle"
expect "confirm_capture again" "$(jq -r .error <<<"$(reply 'confirm_capture {"id":"'$cid'"}')")" "capture expired"

silent=$(jq -r .id <<<"$(ask "add_url $closed/b.m3u8 clipboard")")
expect confirm_silently "$(ask "confirm_silently $silent")" '"b.m3u8"'
gone=$(jq -r .id <<<"$(ask "add_url $closed/c.m3u8")")
expect cancel_capture "$(ask "cancel_capture $gone")" null
expect "get_capture cancelled" "$(ask "get_capture $gone")" null
expect reprobe_capture "$(ask "reprobe_capture $gone user pass")" null
expect "add_url with an unknown source" "$(jq -r .ok <<<"$(reply "add_url $closed/d.m3u8 nowhere")")" false

# The archive peek: the cancelled capture has no archive to list or save from; a malformed line
# answers its usage.
expect "zip_contents of a cancelled capture" "$(jq -r .error <<<"$(reply "zip_contents $gone")")" "zip:cancelled"
expect "extract_zip of a cancelled capture" "$(jq -r .error <<<"$(reply "extract_zip $gone 0 $work/x")")" "zip:cancelled"
expect "extract_zip without a number" "$(jq -r .error <<<"$(reply "extract_zip $gone x $work/x")")" \
  "usage: extract_zip ID INDEX DIR"

copied=$(ask "add_copied_links $closed/1.zip https://vimeo.com/1234567 $closed/2.zip")
expect add_copied_links "$(jq -r 'map(.fileName + " " + .status) | join(",")' <<<"$copied")" "1.zip idle,2.zip idle"

echo quit >&3
exec 3>&- 4<&-
wait "$pid" || fail "harness exited with $?"
pid=
