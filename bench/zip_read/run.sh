#!/usr/bin/env bash
# The ZIP reader against Info-ZIP's unzip, in the same run, alternating, for several rounds:
#   listing   `vandu-zip list` of an archive of 100,000 entries against `unzip -Z1`
#             (target: wall at most 1.0 x unzip's)
#   extract   `vandu-zip unpack` (extract_zip_archive, as "Extract here") of 1 GiB in 1,000
#             deflated files against `unzip -q -d` (target: wall at most 1.1 x unzip's)
# Whole-process wall time, CPU time (user + system) and peak memory come from GNU time; the
# script prints each round, then the medians and the ratios. The archives are made once by
# Python's zipfile and kept in the work folder's cache. Run by hand; never part of scripts/test.
#
#   bench/zip_read/run.sh [--rounds 5] [--build build/default] [--work /tmp] [--entries 100000]
#                         [--files 1000] [--file-kib 1024]
set -euo pipefail

rounds=5
build="build/default"
work="${TMPDIR:-/tmp}"
entries=100000
files=1000
file_kib=1024
while [[ $# -gt 0 ]]; do
  case "$1" in
    --rounds) rounds="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    --work) work="$2"; shift 2 ;;
    --entries) entries="$2"; shift 2 ;;
    --files) files="$2"; shift 2 ;;
    --file-kib) file_kib="$2"; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done

repo="$(cd "$(dirname "$0")/../.." && pwd)"
# shellcheck source=bench/lib/archives.sh
source "$repo/bench/lib/archives.sh"
# shellcheck source=bench/lib/nginx.sh
source "$repo/bench/lib/nginx.sh"
zip_tool="$repo/$build/tools/vandu-zip/vandu-zip"
[[ -x "$zip_tool" ]] || { echo "build vandu-zip first: cmake --build $build --target vandu-zip" >&2; exit 1; }
require_tools unzip /usr/bin/time /usr/bin/python3

cache="$work/vandu-bench-zip-cache"
mkdir -p "$cache"
many="$cache/entries-$entries.zip"
big="$cache/files-$files-$file_kib.zip"
many_entries_zip "$many" "$entries"
if [[ ! -f "$big" ]]; then
  # Text-like content: words drawn from a small vocabulary, so deflate has work to do (about 3:1).
  /usr/bin/python3 - "$big.tmp" "$files" "$file_kib" <<'PY'
import random, sys, zipfile
rng = random.Random(7)
words = [bytes(rng.choice(b"abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randint(2, 9))) for _ in range(4000)]
size = int(sys.argv[3]) * 1024
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED, compresslevel=6) as z:
    for i in range(int(sys.argv[2])):
        out = bytearray()
        while len(out) < size:
            out += b" ".join(rng.choices(words, k=64)) + b"\n"
        z.writestr(zipfile.ZipInfo(f"data/file-{i:04}.txt", (2024, 1, 1, 0, 0, 0)), bytes(out[:size]),
                   compress_type=zipfile.ZIP_DEFLATED)
PY
  mv "$big.tmp" "$big"
fi

dir="$(mktemp -d "$work/vandu-bench-zip-XXXXXX")"
trap 'rm -rf "$dir"' EXIT

# run NAME COMMAND...: one timed run; appends "wall cpu peak_kib" to $dir/NAME.
run() {
  local name="$1"
  shift
  /usr/bin/time -f '%e %U %S %M' -o "$dir/time" "$@" > /dev/null
  read -r wall user sys peak < "$dir/time"
  local cpu
  cpu=$(python3 -c "print(round($user + $sys, 2))")
  echo "$wall $cpu $peak" >> "$dir/$name"
  printf '  %-16s wall %6ss  cpu %6ss  peak %7s KiB\n' "$name" "$wall" "$cpu" "$peak"
}

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
column_median() { awk -v c="$2" '{ print $c }' "$dir/$1" | median; }

echo "listing $(unzip -Z1 "$many" | wc -l) entries ($(stat -c %s "$many") bytes)"
for ((r = 1; r <= rounds; r++)); do
  echo "round $r"
  run list-vandu "$zip_tool" list "$many"
  run list-unzip unzip -Z1 "$many"
done

echo "extracting $files files of $file_kib KiB ($(stat -c %s "$big") bytes compressed)"
mkdir -p "$dir/x"
cp "$big" "$dir/x/big.zip"
for ((r = 1; r <= rounds; r++)); do
  echo "round $r"
  run extract-vandu "$zip_tool" unpack "$dir/x/big.zip"
  cmp -s "$dir/x/big/data/file-0000.txt" <(unzip -p "$big" data/file-0000.txt) || { echo "extracted data differ" >&2; exit 1; }
  rm -rf "$dir/x/big"
  sync
  run extract-unzip unzip -q -d "$dir/x/unzipped" "$big"
  rm -rf "$dir/x/unzipped"
  sync
done

echo
printf '%-16s %10s %10s %12s %12s\n' tool "wall (s)" "cpu (s)" "peak (KiB)" "wall ratio"
for pair in "list-vandu list-unzip" "extract-vandu extract-unzip"; do
  read -r ours theirs <<< "$pair"
  base=$(column_median "$theirs" 1)
  for name in $ours $theirs; do
    wall=$(column_median "$name" 1)
    printf '%-16s %10s %10s %12s %12s\n' "$name" "$wall" "$(column_median "$name" 2)" "$(column_median "$name" 3)" \
      "$(python3 -c "print(round($wall / $base, 2) if $base > 0 else '-')")"
  done
done
