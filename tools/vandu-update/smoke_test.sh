#!/bin/sh
# vandu-update end to end: a feed text resolves, a local feed lists its releases newest first, and
# a package signed by minisign passes for its name and fails for another name and another key.
set -eu
tool="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$1"; exit 1; }

[ "$("$tool" resolve ' https://u.example/feed/latest.json ')" = '{"remote":"https://u.example/feed/"}' ] || fail "resolve https"
[ "$("$tool" resolve "$work/feed/latest.json")" = "{\"local\":\"$work/feed\"}" ] || fail "resolve path"
if "$tool" resolve http://u.example/feed 2>"$work/err"; then fail "an http feed resolved"; fi
grep -q 'Update feeds must use HTTPS (or a local folder).' "$work/err" || fail "unexpected: $(cat "$work/err")"

mkdir "$work/feed"
m() { printf '{"version":"%s","platforms":{"linux-x86_64":{"url":"https://x.example/%s","signature":"c2ln"}}}' "$1" "$2"; }
printf '[%s,%s]' "$(m 1.0.7 a.run)" "$(m 1.0.8 b.run)" > "$work/feed/releases.json"
m 1.1.0 c.run > "$work/feed/latest.json"
out=$("$tool" list "$work/feed")
versions=$(printf '%s' "$out" | grep -o '"version":"[^"]*"' | tr '\n' ' ')
[ "$versions" = '"version":"1.1.0" "version":"1.0.8" "version":"1.0.7" ' ] || fail "unexpected list: $out"

if [ -x /usr/bin/minisign ]; then
  printf 'package bytes' > "$work/setup.run"
  minisign -G -W -f -p "$work/k.pub" -s "$work/k.sec" >/dev/null 2>&1
  minisign -G -W -f -p "$work/o.pub" -s "$work/o.sec" >/dev/null 2>&1
  minisign -S -s "$work/k.sec" -m "$work/setup.run" -x "$work/setup.run.minisig" >/dev/null 2>&1
  [ "$("$tool" verify "$work/setup.run" "$work/setup.run.minisig" setup.run --key "$work/k.pub")" = ok ] || fail "a good signature failed"
  if "$tool" verify "$work/setup.run" "$work/setup.run.minisig" other.run --key "$work/k.pub" 2>"$work/err"; then fail "another name passed"; fi
  grep -q "doesn't match the update manifest" "$work/err" || fail "unexpected: $(cat "$work/err")"
  if "$tool" verify "$work/setup.run" "$work/setup.run.minisig" setup.run --key "$work/o.pub" 2>"$work/err"; then fail "another key passed"; fi
  grep -q "signature is not valid for Vandu" "$work/err" || fail "unexpected: $(cat "$work/err")"
fi
