#!/bin/bash
# Runs the pages' tests for CTest: `unit` (the type check, then Vitest in jsdom) or `e2e` (the
# pages built into a temporary folder, then the scenarios in Debian's Chromium; VANDU_BIN names
# the program for the rows against the real back end). Exits 77 (skipped) when `npm ci` has not
# run here or Chromium is missing.
# Usage: run-tests.sh unit|e2e [filter]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cd "$here"
mode=${1:?unit or e2e}
shift

if [ ! -d node_modules/vite ]; then
  echo "SKIP: needs 'npm ci' in $here (scripts/setup runs it)"
  exit 77
fi
case "$mode" in
  # The type check first: it holds the pages and the contract fixtures to the generated records.
  unit) npm run typecheck --silent && exec npm test --silent -- "$@" ;;
  e2e)
    chromium=${VANDU_CHROMIUM:-/usr/bin/chromium}
    if [ ! -x "$chromium" ]; then
      echo "SKIP: needs Debian's chromium at $chromium (scripts/packages.txt lists it)"
      exit 77
    fi
    # The scenarios' own build, so that app/ui/dist (which the program and its GUI tests read)
    # is never rewritten under a test running beside this one.
    pages=$(mktemp -d)
    trap 'rm -rf "$pages"' EXIT
    npm run build --silent -- --outDir "$pages" --emptyOutDir >/dev/null
    VANDU_PAGES_DIR="$pages" npm run e2e --silent -- "$@"
    ;;
  *) echo "unknown mode $mode" >&2; exit 2 ;;
esac
