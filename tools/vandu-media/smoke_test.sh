#!/usr/bin/env bash
# vandu-media with Debian's ffmpeg: the encoder listing, a short run whose records end in
# "finished", a run cancelled after its first record, a failing run, the inspection of a
# short video and a document, a post-processing job that joins a lavfi video with tags and
# chapters, and the plan and the shrink of a large picture.
set -euo pipefail
program="$1"

expect() {  # expect NAME PATTERN TEXT
  if ! grep -Eq "$2" <<<"$3"; then
    echo "$1: no match for $2 in:"
    printf '%s\n' "$3"
    exit 1
  fi
}

out=$("$program" encoders)
expect encoders '^ V.{5} libx264 ' "$out"

out=$("$program" run --duration 2 -- -f lavfi -i testsrc2=size=160x120:rate=10:duration=2 -f null -)
expect records '"postprocessor":"ffmpeg"' "$out"
expect finished '^\{"percent":100(\.0)?,"postprocessor":"ffmpeg","stage":5,"status":"finished"\}$' "$(tail -n 2 <<<"$out" | head -n 1)"
expect result '^\{"result":"ok"\}$' "$(tail -n 1 <<<"$out")"

set +e
out=$("$program" run --cancel-after 1 -- -re -f lavfi -i testsrc2=size=160x120:rate=10:duration=600 -f null -)
code=$?
set -e
[ "$code" = 1 ] || { echo "cancelled run exited with $code"; exit 1; }
expect cancelled '^\{"error":"operation cancelled"\}$' "$(tail -n 1 <<<"$out")"

set +e
out=$("$program" run -- -i /nonexistent/input.mp4 -f null -)
code=$?
set -e
[ "$code" = 1 ] || { echo "failing run exited with $code"; exit 1; }
expect failed '"error":"ffmpeg failed \(exit code 1\): .*No such file or directory' "$(tail -n 1 <<<"$out")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ffmpeg -loglevel error -f lavfi -i testsrc2=size=160x120:rate=10:duration=1 "$work/clip.mp4"
printf 'four' > "$work/notes.txt"
out=$("$program" --ffmpeg "$(command -v ffmpeg)" inspect --tools-dir "$work/tools" "$work/clip.mp4" "$work/notes.txt")
expect video '^\{"path":"[^"]*/clip.mp4","name":"clip.mp4","size":[0-9]+,"kind":"video","ext":"mp4","width":160,"height":120,.*"targets":\["webm","gif"\],"problem":null\}$' "$(head -n 1 <<<"$out")"
expect document '^\{"path":"[^"]*/notes.txt","name":"notes.txt","size":4,"kind":"other",.*"problem":null\}$' "$(tail -n 1 <<<"$out")"

ffmpeg -v error -f lavfi -i testsrc2=size=160x120:rate=10:duration=2 -f lavfi -i sine=duration=2 -c:v libx264 -c:a aac -shortest "$work/v.mp4"
cat > "$work/request.json" <<JSON
{"duration":2,"files":[{"name":"v.mp4","path":"$work/v.mp4","role":"muxed"}],"output":"$work/out/clip.mkv",
 "chapters":[{"start":0,"end":1,"title":"One"},{"start":1,"end":2,"title":"Two"}],"embedChapters":true,
 "metadata":{"title":"Smoke"},"container":"mkv"}
JSON
out=$("$program" postprocess "$work/request.json")
expect merging '"stage":2' "$out"
expect output '^\{"output":".*/out/clip.mkv"\}$' "$(tail -n 1 <<<"$out")"
[ ! -e "$work/v.mp4" ] || { echo "the piece was not removed"; exit 1; }
chapters=$(ffprobe -v error -show_chapters -of csv "$work/out/clip.mkv")
expect chapters 'One' "$chapters"

set +e
echo '{"files":[],"output":"x.mp4"}' > "$work/empty.json"
out=$("$program" postprocess "$work/empty.json")
code=$?
set -e
[ "$code" = 1 ] || { echo "empty job exited with $code"; exit 1; }
expect no_main '"error":"post-process job has no main input"' "$out"

ffmpeg -loglevel error -f lavfi -i testsrc2=size=2000x1500 -frames:v 1 -update 1 "$work/chart.png"
out=$("$program" --ffmpeg "$(command -v ffmpeg)" plan --tools-dir "$work/tools" "$work/chart.png" 102400)
expect plan '^\{"verdict":"ok","grade":"low","ext":"jpg","estSize":92160,"width":640,"height":480,"fps":null,"videoKbps":null,"audioKbps":null\}$' "$out"
out=$("$program" --ffmpeg "$(command -v ffmpeg)" shrink --tools-dir "$work/tools" --print-args "$work/chart.png" 102400)
expect args '^\{"args":\["-hide_banner",.*"-c:v","mjpeg",.*"[^"]*/chart \(small\)\.nuvextmp\.jpg"\]\}$' "$(grep -m1 '"args"' <<<"$out")"
expect shrunk '^\{"after":[0-9]+,"path":"[^"]*/chart \(small\)\.jpg","ratio":0\.[0-9]+\}$' "$(tail -n 1 <<<"$out")"
[ "$(stat -c %s "$work/chart (small).jpg")" -le 102400 ] || { echo "shrunk picture over its limit"; exit 1; }

out=$("$program" --ffmpeg "$(command -v ffmpeg)" convert --tools-dir "$work/tools" --print-args "$work/clip.mp4" webm)
expect inspected '^\{"inspectedMs":[0-9.e+-]+\}$' "$(head -n 1 <<<"$out")"
expect convert_args '^\{"args":\["-hide_banner",.*"[^"]*/clip\.nuvextmp\.webm"\]\}$' "$(grep -m1 '"args"' <<<"$out")"
expect converted '^\{"after":[0-9]+,"path":"[^"]*/clip\.webm"\}$' "$(tail -n 1 <<<"$out")"
set +e
out=$("$program" --ffmpeg "$(command -v ffmpeg)" convert --tools-dir "$work/tools" "$work/clip.mp4" mp3)
code=$?
set -e
[ "$code" = 1 ] || { echo "a silent video to mp3 exited with $code"; exit 1; }
expect no_audio '"error":"NoAudio"' "$out"

mkdir -p "$work/pack/sub"
printf 'one' > "$work/pack/a.txt"
printf 'two' > "$work/pack/sub/b.txt"
out=$("$program" zip "$work/pack.zip" "$work/pack" "$work/notes.txt")
expect zipped '^\{"after":[0-9]+,"path":"[^"]*/pack\.zip"\}$' "$out"
expect zip_listing 'pack/sub/b.txt' "$(unzip -l "$work/pack.zip")"
echo ok
