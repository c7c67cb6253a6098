#!/bin/bash
# The harness with --background, as the native host starts it: the data folder from NUVEX_DATA_DIR,
# stdin at its end does not end it, the settings patch of VANDU_HARNESS_SETTINGS is in force for the
# first request the endpoint answers, SIGTERM ends it with 0 and takes ipc.json away; a patch that
# is not JSON ends it with 1 before any ipc.json is written.
set -euo pipefail
harness="$1"
work=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { { echo "$*"; echo "--- stderr:"; cat "$work/err" 2>/dev/null || true; } >&2; exit 1; }
export XDG_STATE_HOME="$work/state" HOME="$work/home"

D="$work/D"
NUVEX_DATA_DIR="$D" VANDU_HARNESS_SETTINGS='{"capture":{"enabled":false}}' \
  "$harness" --background </dev/null >/dev/null 2>"$work/err" &
pid=$!
for _ in $(seq 600); do
  [ -f "$D/ipc.json" ] && break
  kill -0 "$pid" 2>/dev/null || fail "the harness ended before its endpoint was up"
  sleep 0.1
done
[ -f "$D/ipc.json" ] || fail "no ipc.json in NUVEX_DATA_DIR"
port=$(jq -r .port "$D/ipc.json")
token=$(jq -r .token "$D/ipc.json")
reply=$(curl -sS --max-time 20 -H "Authorization: Bearer $token" -H 'Content-Type: application/json' \
  --data '{"type":"ping","id":1}' "http://127.0.0.1:$port/v1/message")
[ "$reply" = '{"app":{"name":"Vandu","version":"1.0.9"},"captureEnabled":false,"id":1,"ok":true}' ] ||
  fail "the first answer does not meet the patched settings: $reply"
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
pid=
[ "$status" = 0 ] || fail "SIGTERM ended the harness with $status"
[ ! -e "$D/ipc.json" ] || fail "ipc.json left after SIGTERM"

E="$work/E"
status=0
NUVEX_DATA_DIR="$E" VANDU_HARNESS_SETTINGS='{"capture":' "$harness" --background </dev/null >/dev/null 2>"$work/err" ||
  status=$?
[ "$status" = 1 ] || fail "a broken patch ended the harness with $status"
grep -q "VANDU_HARNESS_SETTINGS is not JSON" "$work/err" || fail "the broken patch is not named"
[ ! -e "$E/ipc.json" ] || fail "an endpoint was published with the settings unpatched"
