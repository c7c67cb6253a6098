#!/bin/sh
# A grabber project through the harness: its row, its events (the crawl's own and the grab task's
# final finished) and the stored list, for a start URL that does not parse.
set -eu
harness="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out=$(printf '%s\n' 'start_grabber {"projectId":"g1","name":"","config":{"startUrl":"not a url"}}' \
  'wait_for grabber' 'wait_for grabber' 'wait_for grabber' 'grabber_projects' 'delete_grabber_project g1' \
  'grabber_projects' 'quit' |
  XDG_STATE_HOME="$work/state" "$harness" --data-dir "$work/D" --download-dir "$work/dl" 2>"$work/err")
expect() {
  printf '%s\n' "$out" | grep -qF -- "$1" || { echo "missing: $1"; printf '%s\n' "$out"; exit 1; }
}
expect '{"reply":"start_grabber","ok":true,"result":{"id":"g1","name":"Grabber project",'
expect '"results":{"files":[],"pages":0,"running":true}'
expect '{"type":"grabber","payload":{"project_id":"g1","event":{"type":"pageError","url":"not a url","error":"Invalid start URL"}}}'
expect '{"type":"grabber","payload":{"project_id":"g1","event":{"type":"finished","pages":0,"files":0,"cancelled":false}}}'
[ "$(printf '%s\n' "$out" | grep -c '"event":{"type":"finished"')" -ge 2 ] || { echo "expected two finished events"; exit 1; }
expect '"results":{"files":[],"pages":0,"running":false}'
expect '{"reply":"delete_grabber_project","ok":true,"result":null}'
expect '{"reply":"grabber_projects","ok":true,"result":[]}'
