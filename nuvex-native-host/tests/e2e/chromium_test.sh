#!/bin/bash
# A real browser end to end: Debian's Chromium loads the test extension, whose service worker sends
# native messages to vandu-native-host, registered for Chromium under a temporary HOME. hostPing is
# answered by the host itself; hello makes the host start the application (the core harness in
# --background mode) and forward the request with the token of ipc.json.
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

work=$(mktemp -d)
cleanup() {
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

export NUVEX_APP_PATH="$harness"
export VANDU_EXTENSION_IDS="$id"
export VANDU_HARNESS_SETTINGS='{"general":{"removeDeletedFiles":false}}'
VANDU_CHROMIUM="$chromium" node "$here/run.mjs" "$here/extension" "$HOME/.config/chromium" "$id" \
  'ping={"id":1,"type":"hostPing"}' \
  'hello={"id":2,"type":"hello","browser":"chromium","version":"1.0.0","installType":"development"}' \
  >"$work/replies" || fail "the browser run failed"

grep -qxF 'ping {"host":{"version":"1.0.9"},"id":1,"ok":true}' "$work/replies" || fail "hostPing reply differs"
hello=$(sed -n 's/^hello //p' "$work/replies")
case "$hello" in
  ERROR*|'') fail "no hello reply" ;;
  *'not running'*|*'did not start'*|*'could not start'*) fail "the host did not reach the application: $hello" ;;
esac
[ "$(grep -c 'launched .* --background' "$work/data/logs/native-host.log")" = 1 ] || fail "not launched exactly once"
[ -f "$work/data/ipc.json" ] || fail "the application wrote no ipc.json"

# The application runs on after the browser: SIGTERM ends it and takes its ipc.json away.
app=$(jq -r .pid "$work/data/ipc.json")
kill "$app"
for _ in $(seq 100); do
  [ -f "$work/data/ipc.json" ] || break
  sleep 0.1
done
[ ! -f "$work/data/ipc.json" ] || fail "ipc.json still there after SIGTERM"
echo "ok: $hello"
