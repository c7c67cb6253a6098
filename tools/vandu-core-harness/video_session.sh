# Sourced by the video harness tests (after `set -euo pipefail`), with the harness, the video
# pages program and the checkout as $1 to $3: skips (77) without the tools, starts the video
# pages (their origin in $origin) and a harness run (harness_session.sh) with deno in its tools
# folder; the EXIT trap ends both, end_video_session ends them in order (harness first).
harness="$1"
pages="$2"
source_dir="$3"
shim="$source_dir/testing/fake_tools/yt-dlp-2023"
deno="$source_dir/testing/deno/node_modules/@deno/linux-x64-glibc/deno"
for need in /usr/bin/yt-dlp /usr/bin/ffmpeg /usr/bin/ffprobe /usr/sbin/nginx "$deno"; do
  [ -e "$need" ] || { echo "skipped: $need is missing (scripts/setup installs it)"; exit 77; }
done
. "$(dirname "${BASH_SOURCE[0]}")/harness_session.sh"
pages_pid=
trap '[ -n "$pages_pid" ] && kill "$pages_pid" 2>/dev/null; cleanup' EXIT

mkfifo "$work/pages_in" "$work/pages_out"
"$pages" <"$work/pages_in" >"$work/pages_out" 2>"$work/pages_err" &
pages_pid=$!
exec 5>"$work/pages_in" 6<"$work/pages_out"
read -r -t 120 word origin <&6 || fail "the video pages did not start: $(cat "$work/pages_err")"
[ "$word" = origin ] || fail "unexpected line from the video pages: $word $origin"

mkdir -p "$work/D/tools"
ln -s "$deno" "$work/D/tools/deno"
start_harness

end_video_session() {
  echo quit >&3
  exec 3>&- 4<&-
  wait "$pid" || fail "harness exited with $?"
  pid=
  exec 5>&- 6<&-
  wait "$pages_pid" || true
  pages_pid=
}
