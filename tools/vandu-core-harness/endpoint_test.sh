#!/bin/bash
# The harness with --endpoint: health answers on the port of ipc.json, shutdown removes the file,
# closes the port and ends the harness; an ipc.json.tmp that is a folder leaves the Core without an endpoint (logged,
# no listener) and the start goes on.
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

# Starts the harness on data folder $1 with fd 3 to its stdin and fd 4 from its stdout.
start() {
  rm -f "$work/in" "$work/out"
  mkfifo "$work/in" "$work/out"
  XDG_STATE_HOME="$work/state" "$harness" --data-dir "$1" --download-dir "$work/dl" --endpoint \
    <"$work/in" >"$work/out" 2>"$work/err" &
  pid=$!
  exec 3>"$work/in" 4<"$work/out"
}
# Sends command $1 and prints the result of its reply (events before it are skipped; 20 s bound).
ask() {
  echo "$1" >&3
  local line
  while IFS= read -r -t 20 line <&4; do
    case "$line" in
      '{"reply":"'"$1"'","ok":true,"result":'*) line=${line#*\"result\":}; echo "${line%\}}"; return 0 ;;
      '{"reply":'*) fail "unexpected reply to $1: $line" ;;
    esac
  done
  fail "no reply to $1"
}
finish() {
  echo quit >&3
  exec 3>&- 4<&-
  wait "$pid" || fail "harness exited with $?"
  pid=
}

D="$work/D"
start "$D"
port=$(ask ipc_port)
[ -f "$D/ipc.json" ] || fail "no ipc.json"
[ "$(stat -c %a "$D/ipc.json")" = 600 ] || fail "ipc.json is not 0600"
[ "$(jq -r .port "$D/ipc.json")" = "$port" ] || fail "ipc.json names another port than $port"
token=$(jq -r .token "$D/ipc.json")
health=$(curl -sS --max-time 10 "http://127.0.0.1:$port/v1/health")
[ "$health" = '{"app":"nuvex","ok":true}' ] || fail "health: $health"
health=$(curl -sS --max-time 10 -H "Authorization: Bearer $token" "http://127.0.0.1:$port/v1/health")
[ "$health" = '{"app":"nuvex","ok":true,"version":"1.0.9"}' ] || fail "health with the token: $health"
reply=$(curl -sS --max-time 10 -H "Authorization: Bearer $token" -H 'Content-Type: application/json' \
  --data '{"type":"ping","id":3}' "http://127.0.0.1:$port/v1/message")
[ "$reply" = '{"app":{"name":"Vandu","version":"1.0.9"},"captureEnabled":true,"id":3,"ok":true}' ] ||
  fail "message: $reply"
reply=$(curl -sS --max-time 10 -H "Authorization: Bearer $token" -H 'Content-Type: application/json' \
  --data '{"type":"PING","id":4}' "http://127.0.0.1:$port/v1/message")
[ "$reply" = '{"error":{"code":"bad_request","message":"unknown message type '"'"'PING'"'"'"},"id":4,"ok":false}' ] ||
  fail "unknown type: $reply"
grep -q "$token" "$work/err" "$D/logs"/* && fail "the token was logged"
[ "$(ask shutdown)" = null ] || fail "shutdown failed"
# The harness ends after its shutdown, with status 0.
exec 3>&- 4<&-
wait "$pid" || fail "harness exited with $? after its shutdown"
pid=
[ ! -e "$D/ipc.json" ] || fail "ipc.json left after shutdown"
if curl -sS --max-time 10 "http://127.0.0.1:$port/v1/health" 2>/dev/null; then fail "the port still answers"; fi

E="$work/E"
mkdir -p "$E/ipc.json.tmp"
start "$E"
[ "$(ask ipc_port)" = null ] || fail "an endpoint without its record"
grep -q "browser IPC unavailable: cannot create $E/ipc.json.tmp: Is a directory" "$work/err" ||
  fail "the failed start is not logged"
if ss -ltnpH | grep -q "pid=$pid,"; then fail "a listener was left behind: $(ss -ltnpH | grep "pid=$pid,")"; fi
[ ! -e "$E/ipc.json" ] || fail "ipc.json written"
reply=$(ask bootstrap)
case "$reply" in '{"version":"1.0.9"'*) ;; *) fail "the Core did not go on: $reply" ;; esac
finish
