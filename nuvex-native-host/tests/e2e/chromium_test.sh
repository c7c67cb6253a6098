#!/bin/bash
# A real browser end to end: Debian's Chromium loads the test extension, whose service worker sends
# native messages to vandu-native-host, registered for Chromium under a temporary HOME. hostPing is
# answered by the host itself; hello makes the host start the application (the core harness in
# --background mode) and forward the request with the token of ipc.json; download hands over a
# file that nginx serves on loopback, which the application adds at once and downloads whole into
# the temporary HOME's Downloads, with the browser's user agent and page as referer.
# Usage: chromium_test.sh <vandu-native-host> <vandu-core-harness>
set -euo pipefail
host=$(realpath "$1")
harness=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
id=cceolkgckjkfegjehoclakoaalgbbibi  # from the public key in extension/manifest.json

chromium=${VANDU_CHROMIUM:-$(command -v chromium || true)}
if [ -z "$chromium" ] || [ ! -d "$here/node_modules/playwright-core" ]; then
  echo "SKIP: needs chromium on PATH and 'npm ci' in $here (scripts/setup does both)"
  exit 77
fi
if ! command -v nginx >/dev/null; then
  echo "SKIP: needs nginx (scripts/packages.txt)"
  exit 77
fi
# shellcheck source=bench/lib/nginx.sh
source "$here/../../../bench/lib/nginx.sh"

# On tmpfs where there is one: the application's first start (its database and ipc.json flushed to
# the device) must fit the host's 8 s start-up wait also on a machine whose disk is busy.
work=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
nginx_pid=""
# Every harness this run's host started (a second start leaves the first one running when the
# first came up too late): the harness program with this run's data folder in its environment.
kill_started_harnesses() {
  local environ pid
  for environ in /proc/[0-9]*/environ; do
    pid=${environ#/proc/}
    pid=${pid%/environ}
    [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$harness" ] || continue
    tr '\0' '\n' <"$environ" 2>/dev/null | grep -qxF "NUVEX_DATA_DIR=$work/data" && kill "$pid" 2>/dev/null
  done
  return 0
}
cleanup() {
  [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null || true
  kill_started_harnesses
  [ -n "${VANDU_E2E_KEEP:-}" ] && echo "kept $work" >&2 || rm -rf "$work"
}
trap cleanup EXIT
fail() {
  {
    echo "$*"
    echo "--- replies:"; cat "$work/replies" 2>/dev/null || true
    echo "--- native-host.log:"; cat "$work/data/logs/native-host.log" 2>/dev/null || true
  } >&2
  exit 1
}

export HOME="$work/home"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_STATE_HOME
export NUVEX_DATA_DIR="$work/data"
mkdir -p "$HOME/.config/chromium"
"$host" register --browsers chromium --extension-id-chrome "$id" --host-path "$host" >"$work/register" ||
  fail "register failed: $(cat "$work/register")"

# The application's download folder is the user's: Downloads in the temporary HOME.
downloads="$HOME/Downloads"
mkdir -p "$work/www" "$downloads"
head -c $((3 * 1024 * 1024 + 5)) /dev/urandom >"$work/www/e2e.bin"
port=$(free_port)
start_bench_nginx "$work/nginx" "$port" \
  "  log_format e2e '\$request_method \$uri \"\$http_user_agent\" \"\$http_referer\"';" \
  "    root $work/www;
    access_log $work/nginx/access.log e2e;"

export NUVEX_APP_PATH="$harness"
export VANDU_EXTENSION_IDS="$id"
export VANDU_HARNESS_SETTINGS='{"general":{"removeDeletedFiles":false,"showCaptureDialog":false},
  "downloads":{"autoStart":true,"useCategoryFolders":false}}'
agent="VanduE2E/1.0 (X11; Linux x86_64)"
page="http://127.0.0.1:$port/page.html"
size=$(stat -c %s "$work/www/e2e.bin")
# The extension gives the application two minutes before the browser would go on by itself.
deadline=$(( $(date +%s%3N) + 120000 ))
download=$(jq -cn --arg url "http://127.0.0.1:$port/e2e.bin" --argjson size "$size" --arg page "$page" \
  --arg agent "$agent" --argjson deadline "$deadline" \
  '{id:3,type:"download",url:$url,filename:"e2e.bin",fileSize:$size,pageUrl:$page,userAgent:$agent,deadline:$deadline}')
VANDU_CHROMIUM="$chromium" node "$here/run.mjs" "$here/extension" "$HOME/.config/chromium" "$id" \
  'ping={"id":1,"type":"hostPing"}' \
  'hello={"id":2,"type":"hello","browser":"chromium","version":"1.0.0","installType":"development"}' \
  "download=$download" \
  >"$work/replies" || fail "the browser run failed"

grep -qxF 'ping {"host":{"version":"1.0.9"},"id":1,"ok":true}' "$work/replies" || fail "hostPing reply differs"
hello=$(sed -n 's/^hello //p' "$work/replies")
case "$hello" in
  ERROR*|'') fail "no hello reply" ;;
  *'not running'*|*'did not start'*|*'could not start'*) fail "the host did not reach the application: $hello" ;;
esac
[ "$(jq -c '[.id, .ok, .protocol]' <<<"$hello")" = '[2,true,1]' ] || fail "hello reply differs: $hello"
[ "$(grep -c 'launched .* --background' "$work/data/logs/native-host.log")" = 1 ] || fail "not launched exactly once"
[ -f "$work/data/ipc.json" ] || fail "the application wrote no ipc.json"

grep -qE '^download \{"accepted":true,"downloadId":"[0-9a-f]{32}","id":3,"ok":true\}$' "$work/replies" ||
  fail "download reply differs"
# The download runs on in the application; the file appears under its name once it is whole.
for _ in $(seq 600); do
  [ -f "$downloads/e2e.bin" ] && break
  sleep 0.1
done
[ -f "$downloads/e2e.bin" ] || fail "the captured download did not complete in $downloads"
[ "$(sha256sum <"$downloads/e2e.bin")" = "$(sha256sum <"$work/www/e2e.bin")" ] ||
  fail "the downloaded file's SHA-256 differs from the served one's"
# The transfer went out with the browser's user agent and the page as its referer.
grep -qxF "GET /e2e.bin \"$agent\" \"$page\"" "$work/nginx/access.log" ||
  fail "the download did not carry the browser's user agent and page: $(cat "$work/nginx/access.log")"

# The application runs on after the browser: SIGTERM ends it and takes its ipc.json away.
app=$(jq -r .pid "$work/data/ipc.json")
kill "$app"
for _ in $(seq 100); do
  [ -f "$work/data/ipc.json" ] || break
  sleep 0.1
done
[ ! -f "$work/data/ipc.json" ] || fail "ipc.json still there after SIGTERM"
echo "ok: $hello"
