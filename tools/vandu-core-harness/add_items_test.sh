#!/bin/sh
# add_items: two downloads added later (a trailing "/" names the file by its host, an empty name gives
# "download"), announced once; a download without its url is refused with the reader's message.
set -eu
harness="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out=$(printf '%s\n' \
  'add_items {"downloads":[{"url":"https://h.example/dir/"},{"url":"https://h.example/a.zip","fileName":""}],"mode":{"type":"later"}}' \
  'add_items {"downloads":[{"fileName":"x"}]}' \
  'quit' |
  XDG_STATE_HOME="$work/state" "$harness" --data-dir "$work/D" --download-dir "$work/dl" 2>"$work/err")
reply=$(printf '%s\n' "$out" | grep '^{"reply":"add_items","ok":true' || true)
[ -n "$reply" ] || { echo "no add_items reply: $out"; exit 1; }
case "$reply" in
  *'"fileName":"h.example"'*'"fileName":"download"'*) ;;
  *) echo "unexpected names: $reply"; exit 1 ;;
esac
case "$reply" in *'"status":"queued"'*|*'"status":"connecting"'*) echo "later started items: $reply"; exit 1 ;; esac
added=$(printf '%s\n' "$out" | grep -c '"type":"itemsAdded"' || true)
[ "$added" -eq 1 ] || { echo "expected one itemsAdded, got $added: $out"; exit 1; }
refused=$(printf '%s\n' "$out" | grep '^{"reply":"add_items","ok":false' || true)
case "$refused" in *'url'*) ;; *) echo "expected a refusal naming url: $out"; exit 1 ;; esac
