#!/bin/sh
# The harness's smoke run: bootstrap's keys in order, a wait that times out, exit status 0.
set -eu
harness="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out=$(printf 'bootstrap\nwait_for itemUpdated 1\nquit\n' |
  XDG_STATE_HOME="$work/state" "$harness" --data-dir "$work/D" --download-dir "$work/dl" 2>"$work/err")
lines=$(printf '%s\n' "$out" | wc -l)
[ "$lines" -eq 2 ] || { echo "expected 2 lines, got: $out"; exit 1; }
first=$(printf '%s\n' "$out" | sed -n 1p)
case "$first" in
  '{"reply":"bootstrap","ok":true,"result":{"version":"1.0.9","items":[],"categories":['*'"queues":['*'"settings":{'*'"grabberProjects":[],"dataDir":'*'"captures":[]}}') ;;
  *) echo "unexpected bootstrap reply: $first"; exit 1 ;;
esac
second=$(printf '%s\n' "$out" | sed -n 2p)
[ "$second" = '{"reply":"wait_for","ok":false,"error":"no itemUpdated event in time"}' ] || { echo "unexpected: $second"; exit 1; }
