# Sourced by the video harness tests (after `set -euo pipefail`), with the harness, the video
# pages program and the checkout as $1 to $3: skips (77) without the tools, starts the pages
# (their origin in $origin) and the harness on their own FIFOs in $work, and defines fail, reply,
# ask and expect. The EXIT trap ends both and removes $work.
harness="$1"
pages="$2"
source_dir="$3"
shim="$source_dir/testing/fake_tools/yt-dlp-2023"
deno="$source_dir/testing/deno/node_modules/@deno/linux-x64-glibc/deno"
for need in /usr/bin/yt-dlp /usr/bin/ffmpeg /usr/bin/ffprobe /usr/sbin/nginx "$deno"; do
  [ -e "$need" ] || { echo "skipped: $need is missing (scripts/setup installs it)"; exit 77; }
done
work=$(mktemp -d)
pid=
pages_pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  [ -n "$pages_pid" ] && kill "$pages_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { { echo "$*"; echo "--- stderr:"; tail -30 "$work/err" 2>/dev/null || true; } >&2; exit 1; }

mkfifo "$work/pages_in" "$work/pages_out"
"$pages" <"$work/pages_in" >"$work/pages_out" 2>"$work/pages_err" &
pages_pid=$!
exec 5>"$work/pages_in" 6<"$work/pages_out"
read -r -t 120 word origin <&6 || fail "the video pages did not start: $(cat "$work/pages_err")"
[ "$word" = origin ] || fail "unexpected line from the video pages: $word $origin"

mkdir -p "$work/D/tools"
ln -s "$deno" "$work/D/tools/deno"
mkfifo "$work/in" "$work/out"
XDG_STATE_HOME="$work/state" "$harness" --data-dir "$work/D" --download-dir "$work/dl" \
  <"$work/in" >"$work/out" 2>"$work/err" &
pid=$!
exec 3>"$work/in" 4<"$work/out"

# Sends the command line $1 and prints its reply line (events before it are skipped; 120 s bound).
reply() {
  local cmd=${1%% *}
  echo "$1" >&3
  local line
  while IFS= read -r -t 120 line <&4; do
    case "$line" in '{"reply":"'"$cmd"'"'*) echo "$line"; return 0 ;; esac
  done
  fail "no reply to $1"
}
ask() {
  local line
  line=$(reply "$1")
  [ "$(jq -r .ok <<<"$line")" = true ] || fail "$1 failed: $line"
  jq -c .result <<<"$line"
}
expect() { [ "$2" = "$3" ] || fail "$1: expected $3, got $2"; }
