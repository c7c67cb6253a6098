#!/bin/bash
# Runs the pages' tests for CTest: `unit` (the type check, then Vitest in jsdom) or `e2e` (the
# pages built into a temporary folder, then the scenarios in Debian's Chromium; VANDU_BIN names
# the program for the rows against the real back end). Exits 77 (skipped) when `npm ci` has not
# run here or Chromium is missing.
# `e2e-part K N [NAME...]` runs the K-th of N parts of the scenario files (every N-th file in name
# order), leaving out the files named (they run as a test of their own: a fixed port, say).
# Usage: run-tests.sh unit|e2e [filter] | e2e-part K N [NAME...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cd "$here"
mode=${1:?unit or e2e}
shift

if [ ! -d node_modules/vite ]; then
  echo "SKIP: needs 'npm ci' in $here (scripts/setup runs it)"
  exit 77
fi
if [ "$mode" = e2e-part ]; then
  part=${1:?part number}
  parts=${2:?number of parts}
  shift 2
  files=()
  index=0
  for file in e2e/*.e2e.ts; do
    name=$(basename "$file" .e2e.ts)
    for apart in "$@"; do
      [ "$name" = "$apart" ] && continue 2
    done
    [ $((index % parts + 1)) -eq "$part" ] && files+=("$file")
    index=$((index + 1))
  done
  [ "${#files[@]}" -gt 0 ] || { echo "no scenario file in part $part of $parts"; exit 2; }
  set -- "${files[@]}"
  mode=e2e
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
    # is never rewritten under a test running beside this one. The bundle only: the type check
    # runs once, in `unit`, not again in each part.
    pages=$(mktemp -d)
    trap 'rm -rf "$pages"' EXIT
    npx --no-install vite build --logLevel warn --outDir "$pages" --emptyOutDir >/dev/null
    # Under the thread checker the programs the scenarios start report into files that fail the
    # run (testing/tsan/reports.sh).
    . "$here/../../testing/tsan/reports.sh"
    tsan_reports_begin "$pages.tsan"
    status=0
    VANDU_PAGES_DIR="$pages" npm run e2e --silent -- "$@" || status=$?
    status=$(tsan_reports_end run-tests.sh "$status")
    rm -rf "$pages.tsan"
    exit "$status"
    ;;
  *) echo "unknown mode $mode" >&2; exit 2 ;;
esac
