#!/bin/bash
# The extension's checks for CTest: `unit` (the type check and the capture rules under node's test
# runner) or `lint` (scripts/setup's builds, read only: `web-ext lint` on the Firefox build, whose
# manifest must name the built-in Firefox id, and the Chromium build's key, which must give the
# built-in Chrome id). Exits 77 (skipped) when `npm ci` or the build has not run here.
# Usage: run-tests.sh unit|lint FIREFOX_ID CHROME_ID
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cd "$here"
mode=${1:?unit or lint}
if [ ! -d node_modules/esbuild ]; then
  echo "SKIP: needs 'npm ci' in $here (scripts/setup runs it)"
  exit 77
fi
case "$mode" in
  unit) npm run typecheck --silent && npm test --silent ;;
  lint)
    firefox_id=${2:?the built-in Firefox id}
    chrome_id=${3:?the built-in Chrome id}
    if [ ! -f build/firefox/manifest.json ] || [ ! -f build/chromium/manifest.json ]; then
      echo "SKIP: needs the extension's build ('npm run build' here; scripts/setup runs it)"
      exit 77
    fi
    report=$(mktemp)
    trap 'rm -f "$report"' EXIT
    npx web-ext lint --source-dir build/firefox --self-hosted --warnings-as-errors --output json >"$report" || {
      cat "$report"; exit 1; }
    [ "$(jq -r '.browser_specific_settings.gecko.id' build/firefox/manifest.json)" = "$firefox_id" ] ||
      { echo "the Firefox build does not name $firefox_id"; exit 1; }
    # The Chromium id: the first 32 hexadecimal digits of the key's SHA-256, each as a letter a to p.
    id=$(jq -r .key build/chromium/manifest.json | base64 -d | sha256sum | head -c 32 | tr 0-9a-f a-p)
    [ "$id" = "$chrome_id" ] || { echo "the Chromium build's key gives $id, not $chrome_id"; exit 1; }
    echo "ok: web-ext lint, $firefox_id, $chrome_id"
    ;;
  *) echo "unknown mode $mode" >&2; exit 2 ;;
esac
