#!/usr/bin/env bash
# One-piece download benchmark: nginx serves a file on loopback and vandu-fetch and `curl -o`
# fetch it in the same run, alternating, for several rounds. Whole-process wall time, CPU time
# (user + system) and peak memory come from GNU time; the script prints each round, then the
# medians and the ratio vandu-fetch / curl. Run by hand; never part of scripts/test.
#
#   bench/single_fetch/run.sh [--size-mib 2048] [--rounds 5] [--build build/default] [--work /tmp]
set -euo pipefail

size_mib=2048
rounds=5
build="build/default"
work="${TMPDIR:-/tmp}"
limit=""
while [[ $# -gt 0 ]]; do
  case "$1" in
    --size-mib) size_mib="$2"; shift 2 ;;
    --rounds) rounds="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    --work) work="$2"; shift 2 ;;
    --limit) limit="$2"; shift 2 ;;  # passed to vandu-fetch only (checks the limiter by hand)
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done

repo="$(cd "$(dirname "$0")/../.." && pwd)"
# shellcheck source=bench/lib/nginx.sh
source "$repo/bench/lib/nginx.sh"
fetch="$(vandu_fetch_program "$repo" "$build")" || exit 1
require_tools nginx curl /usr/bin/time python3

dir="$(mktemp -d "$work/vandu-bench-single-XXXXXX")"
nginx_pid=""
cleanup() {
  stop_bench_nginx
  rm -rf "$dir"
}
trap cleanup EXIT
mkdir -p "$dir/www" "$dir/out" "$dir/nginx"

echo "making a ${size_mib} MiB file in $dir" >&2
want_sha="$(random_file "$dir/www/file.bin" "$size_mib")"

port="$(free_port)"
start_bench_nginx "$dir/nginx" "$port" "" "    root $dir/www;
    location / { }"
url="http://127.0.0.1:$port/file.bin"

measure() { measure_process "$dir" "$@"; }

results="$dir/results"
: > "$results"
for round in $(seq "$rounds"); do
  rm -f "$dir/out/"*
  read -r vw vc vm < <(measure "$fetch" -q --one-piece --proxy none --conflict overwrite -d "$dir/out" -n vandu.bin ${limit:+--limit "$limit"} "$url")
  got="$(sha256sum "$dir/out/vandu.bin" | cut -d' ' -f1)"
  [[ "$got" == "$want_sha" ]] || { echo "vandu-fetch: wrong bytes in round $round" >&2; exit 1; }
  rm -f "$dir/out/"*
  read -r cw cc cm < <(measure curl -s --noproxy '*' -o "$dir/out/curl.bin" "$url")
  got="$(sha256sum "$dir/out/curl.bin" | cut -d' ' -f1)"
  [[ "$got" == "$want_sha" ]] || { echo "curl: wrong bytes in round $round" >&2; exit 1; }
  echo "$vw $vc $vm $cw $cc $cm" >> "$results"
  printf 'round %d: vandu-fetch %6.2f s wall %6.2f s cpu %7d KiB | curl %6.2f s wall %6.2f s cpu %7d KiB\n' \
    "$round" "$vw" "$vc" "$vm" "$cw" "$cc" "$cm"
done

python3 - "$results" "$size_mib" <<'PY'
import statistics, sys
rows = [list(map(float, line.split())) for line in open(sys.argv[1]) if line.strip()]
size = float(sys.argv[2]) * 1024 * 1024
cols = list(zip(*rows))
med = [statistics.median(c) for c in cols]
vw, vc, vm, cw, cc, cm = med
print(f"median of {len(rows)} rounds, {sys.argv[2]} MiB over loopback")
print(f"  vandu-fetch: {vw:.2f} s wall ({size / vw / 1e6:.0f} MB/s), {vc:.2f} s cpu, {vm / 1024:.1f} MiB peak")
print(f"  curl -o:     {cw:.2f} s wall ({size / cw / 1e6:.0f} MB/s), {cc:.2f} s cpu, {cm / 1024:.1f} MiB peak")
print(f"  ratio vandu/curl: wall {vw / cw:.2f}, cpu {vc / cc if cc else float('nan'):.2f}, peak memory {vm / cm:.2f}")
PY
