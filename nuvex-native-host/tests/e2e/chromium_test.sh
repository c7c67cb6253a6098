#!/bin/bash
# A real browser end to end: Debian's Chromium loads the test extension, whose service worker sends
# native messages to vandu-native-host, registered for Chromium under a temporary HOME. hostPing is
# answered by the host itself; hello makes the host start the application (the core harness in
# --background mode) and forward the request with the token of ipc.json; download hands over a
# file that nginx serves on loopback, which the application adds at once and downloads whole.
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

work=$(mktemp -d)
nginx_pid=""
cleanup() {
  [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null || true
  if [ -f "$work/data/ipc.json" ]; then
    app=$(jq -r '.pid // empty' "$work/data/ipc.json" 2>/dev/null || true)
    [ -n "$app" ] && kill "$app" 2>/dev/null || true
  fi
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

mkdir -p "$work/www" "$work/dl"
head -c $((3 * 1024 * 1024 + 5)) /dev/urandom >"$work/www/e2e.bin"
port=$(free_port)
start_bench_nginx "$work/nginx" "$port" "" "    root $work/www;"

export NUVEX_APP_PATH="$harness"
export VANDU_EXTENSION_IDS="$id"
export VANDU_HARNESS_SETTINGS='{"general":{"removeDeletedFiles":false,"showCaptureDialog":false},
  "downloads":{"autoStart":true,"useCategoryFolders":false,"defaultDir":"'"$work/dl"'"}}'
VANDU_CHROMIUM="$chromium" node "$here/run.mjs" "$here/extension" "$HOME/.config/chromium" "$id" \
  'ping={"id":1,"type":"hostPing"}' \
  'hello={"id":2,"type":"hello","browser":"chromium","version":"1.0.0","installType":"development"}' \
  "download={\"id\":3,\"type\":\"download\",\"url\":\"http://127.0.0.1:$port/e2e.bin\",\"filename\":\"e2e.bin\"}" \
  >"$work/replies" || fail "the browser run failed"

grep -qxF 'ping {"host":{"version":"1.0.9"},"id":1,"ok":true}' "$work/replies" || fail "hostPing reply differs"
hello=$(sed -n 's/^hello //p' "$work/replies")
case "$hello" in
  ERROR*|'') fail "no hello reply" ;;
  *'not running'*|*'did not start'*|*'could not start'*) fail "the host did not reach the application: $hello" ;;
esac
[ "$(grep -c 'launched .* --background' "$work/data/logs/native-host.log")" = 1 ] || fail "not launched exactly once"
[ -f "$work/data/ipc.json" ] || fail "the application wrote no ipc.json"

grep -qE '^download \{"accepted":true,"downloadId":"[0-9a-f]{32}","id":3,"ok":true\}$' "$work/replies" ||
  fail "download reply differs"
# The download runs on in the application; the file appears under its name once it is whole.
for _ in $(seq 300); do
  [ -f "$work/dl/e2e.bin" ] && break
  sleep 0.1
done
[ -f "$work/dl/e2e.bin" ] || fail "the captured download did not complete"
cmp -s "$work/www/e2e.bin" "$work/dl/e2e.bin" || fail "the downloaded file differs from the served one"

# The application runs on after the browser: SIGTERM ends it and takes its ipc.json away.
app=$(jq -r .pid "$work/data/ipc.json")
kill "$app"
for _ in $(seq 100); do
  [ -f "$work/data/ipc.json" ] || break
  sleep 0.1
done
[ ! -f "$work/data/ipc.json" ] || fail "ipc.json still there after SIGTERM"
echo "ok: $hello"
