#!/usr/bin/env bash
# vandu-video-tools status on this machine (Debian's ffmpeg, ffprobe and yt-dlp on PATH, no deno)
# and with a managed yt-dlp and a custom ffmpeg folder of fake programs.
set -euo pipefail
program="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

expect() {  # expect NAME PATTERN TEXT
  if ! grep -Eq "$2" <<<"$3"; then
    echo "$1: no match for $2 in:"
    printf '%s\n' "$3"
    exit 1
  fi
}

out=$(PATH=/usr/bin:/bin "$program" status --tools-dir "$work/tools")
one_line=$(tr -d '\n ' <<<"$out")
expect yt-dlp '"ytDlp":\{"tool":"ytDlp","path":"/usr/bin/yt-dlp","version":"2023\.03\.04","source":"system","message":null\}' "$one_line"
expect ffmpeg '"ffmpeg":\{"tool":"ffmpeg","path":"/usr/bin/ffmpeg","version":"5\.1\.[0-9]+-0\+deb12u1","source":"system"' "$one_line"
expect ffprobe '"ffprobe":\{"tool":"ffprobe","path":"/usr/bin/ffprobe","version":"5\.1\.[0-9]+-0\+deb12u1","source":"system"' "$one_line"
expect deno '"deno":\{"tool":"deno","path":null,"version":null,"source":"missing","message":"notinstalled—neededbyyt-dlpforfullYouTubesupport"\}' "$one_line"

mkdir -p "$work/tools" "$work/ff"
printf '#!/bin/sh\necho 2025.11.12\n' >"$work/tools/yt-dlp"
printf '#!/bin/sh\necho "ffmpeg version 7.1 Copyright"\n' >"$work/ff/ffmpeg"
chmod 755 "$work/tools/yt-dlp" "$work/ff/ffmpeg"
out=$(PATH=/usr/bin:/bin "$program" status --tools-dir "$work/tools" --ffmpeg "$work/ff" --ytdlp "$work/none")
one_line=$(tr -d '\n ' <<<"$out")
expect managed "\"ytDlp\":\{\"tool\":\"ytDlp\",\"path\":\"$work/tools/yt-dlp\",\"version\":\"2025\.11\.12\",\"source\":\"managed\",\"message\":\"custompath$work/nonenotfound;usingfallback\"\}" "$one_line"
expect custom "\"ffmpeg\":\{\"tool\":\"ffmpeg\",\"path\":\"$work/ff/ffmpeg\",\"version\":\"7\.1\",\"source\":\"custom\",\"message\":null\}" "$one_line"
expect fallback "\"ffprobe\":\{\"tool\":\"ffprobe\",\"path\":\"/usr/bin/ffprobe\",.*\"source\":\"system\",\"message\":\"custompath$work/ff/ffprobenotfound;usingfallback\"\}" "$one_line"
# The probe and the quality rows of a saved dump (the DASH test page: one video and one audio file).
dumps="$(dirname "$0")/../../nuvex-video/tests/tool_json/dumps"
out=$("$program" probe-json "$dumps/dash_on_demand.json")
expect probe-kind '^\{$' "$(head -n 1 <<<"$out")"
expect probe-first-key '^  "kind": "video",$' "$(sed -n 2p <<<"$out")"
out=$("$program" choices "$dumps/dash_on_demand.json" --container webm --codec vp9)
expect choices-video $'^v240p\t240p · H.264\tMKV\tMKV\taccelerable$' "$(head -n 1 <<<"$out")"
expect choices-audio $'^a-m4a\tAudio · M4A \\(original AAC\\)\tm4a\tMP4\taccelerable$' "$(sed -n 3p <<<"$out")"
if "$program" choices "$dumps/two_videos_playlist.json" 2>"$work/err"; then
  echo "choices of a playlist: no failure"
  exit 1
fi
expect playlist-refused 'is a playlist' "$(cat "$work/err")"
# yt-dlp's command lines, one argument a line: a probe of a YouTube page passes no user agent.
out=$(PATH=/usr/bin:/bin "$program" args probe 'https://www.youtube.com/watch?v=x' --user-agent UA/1 --playlist --tools-dir "$work/none")
expect args-probe '^--ignore-config --ffmpeg-location /usr/bin -J --no-warnings --flat-playlist --yes-playlist -- https://www\.youtube\.com/watch\?v=x $' "$(tr '\n' ' ' <<<"$out")"
out=$(PATH=/usr/bin:/bin "$program" args download "$dumps/dash_on_demand.json" a-m4a --output-dir /tmp/out --tools-dir "$work/none")
expect args-download '^--ignore-config --ffmpeg-location /usr/bin -f audio/ba/b -x --audio-format m4a --audio-quality 0 -N 8 .* --no-playlist -P /tmp/out -o %\(title\)s \[%\(id\)s\]\.%\(ext\)s -- http://127\.0\.0\.1:8000/dash/manifest\.mpd $' "$(tr '\n' ' ' <<<"$out")"
# A page probe with a custom yt-dlp that prints a saved dump, and one that fails.
mkdir -p "$work/fake"
cp "$dumps/subtitle_page.json" "$work/fake/yt-dlp.dump"
printf '#!/bin/sh\ncase "$1" in --version) echo 2025.11.12;; *) cat "$0.dump";; esac\n' >"$work/fake/yt-dlp"
printf '#!/bin/sh\necho "ERROR: [generic] no video here" >&2\nexit 1\n' >"$work/fake/failing"
chmod 755 "$work/fake/yt-dlp" "$work/fake/failing"
out=$("$program" probe https://site.example/v --cookies 'a=1; b=2' --tools-dir "$work/none" --ytdlp "$work/fake/yt-dlp")
expect probe-page '^  "kind": "video",$' "$(sed -n 2p <<<"$out")"
if "$program" probe https://site.example/v --tools-dir "$work/none" --ytdlp "$work/fake/failing" 2>"$work/err"; then
  echo "probe of a failing tool: no failure"
  exit 1
fi
expect probe-failure '^vandu-video-tools: yt-dlp failed \(exit code 1\): \[generic\] no video here$' "$(cat "$work/err")"
# A download: the probe's dump, then two progress lines and the file marker; a bad section is refused.
cp "$dumps/dash_on_demand.json" "$work/fake/downloader.dump"
cat >"$work/fake/downloader" <<'FAKE'
#!/bin/sh
case " $* " in
  *" --version "*) echo 2025.11.12 ;;
  *" -J "*) cat "$0.dump" ;;
  *) echo 'NUVEX {"downloaded_bytes": 5, "total_bytes": 10}'
     echo 'NUVEXFILE "/videos/clip.mp4"' ;;
esac
FAKE
chmod 755 "$work/fake/downloader"
out=$(PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$work" "$program" download https://site.example/v v240p --out "$work/videos" --tools-dir "$work/none" --ytdlp "$work/fake/downloader")
expect download-starting '^\{"stage":0\}$' "$(sed -n 1p <<<"$out")"
expect download-progress '^\{"downloadedBytes":5,"percent":50(\.0)?,"stage":1,"totalBytes":10\}$' "$(sed -n 2p <<<"$out")"
expect download-finished '^\{"filename":"/videos/clip.mp4","percent":100(\.0)?,"stage":12\}$' "$(sed -n 3p <<<"$out")"
expect download-path '^/videos/clip.mp4$' "$(sed -n 4p <<<"$out")"
if "$program" download https://site.example/v v240p --section 4 --tools-dir "$work/none" --ytdlp "$work/fake/downloader" 2>"$work/err"; then
  echo "download with a bad section: no failure"
  exit 1
fi
expect download-section 'not a section: 4' "$(cat "$work/err")"
echo "vandu-video-tools smoke: ok"
