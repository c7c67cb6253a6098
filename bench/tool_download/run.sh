#!/usr/bin/env bash
# Verified tool download benchmark: nginx serves a file over https on loopback from a tmpfs, and
# `vandu-video-tools fetch` (download, SHA-256 while streaming, fsync, digest check, move into
# place) runs against `curl -o` followed by `sha256sum` in the same run, alternating, for several
# rounds; `curl -o` followed by `openssl dgst -sha256` (which, unlike coreutils, uses the CPU's SHA
# instructions, as the product's OpenSSL does) runs beside them as the fairer measure. Whole-process
# wall time, CPU time (user + system) and peak memory come from GNU time; the script prints each
# round, then the medians and the ratios. Run by hand; never part of scripts/test.
#
#   bench/tool_download/run.sh [--size-mib 1024] [--rounds 3] [--build build/default] [--work /dev/shm]
set -euo pipefail

size_mib=1024
rounds=3
build="build/default"
work="/dev/shm"
while [[ $# -gt 0 ]]; do
  case "$1" in
    --size-mib) size_mib="$2"; shift 2 ;;
    --rounds) rounds="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    --work) work="$2"; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done

repo="$(cd "$(dirname "$0")/../.." && pwd)"
# shellcheck source=bench/lib/nginx.sh
source "$repo/bench/lib/nginx.sh"
tools="$repo/$build/tools/vandu-video-tools/vandu-video-tools"
[[ -x "$tools" ]] || { echo "build vandu-video-tools first: cmake --build $build --target vandu-video-tools" >&2; exit 1; }
require_tools nginx curl openssl sha256sum /usr/bin/time python3

dir="$(mktemp -d "$work/vandu-bench-tool-XXXXXX")"
nginx_pid=""
cleanup() {
  stop_bench_nginx
  rm -rf "$dir"
}
trap cleanup EXIT
mkdir -p "$dir/www" "$dir/out" "$dir/nginx" "$dir/tls"

echo "making a ${size_mib} MiB file in $dir" >&2
want_sha="$(random_file "$dir/www/file.bin" "$size_mib")"

port="$(free_port)"
tls_port="$(free_port)"
# A self-signed certificate for 127.0.0.1 that both clients trust as their only root.
tls_lines="$(self_signed_tls "$dir/tls" "$tls_port")"
start_bench_nginx "$dir/nginx" "$port" "" "$tls_lines
    root $dir/www;
    location / { }"
url="https://127.0.0.1:$tls_port/file.bin"

measure() { measure_process "$dir" "$@"; }

results="$dir/results"
: > "$results"
for round in $(seq "$rounds"); do
  rm -f "$dir/out/"*
  read -r vw vc vm < <(measure "$tools" fetch "$url" --sha256 "$want_sha" --out "$dir/out/vandu.bin" --ca "$dir/tls/cert.pem")
  got="$(sha256sum "$dir/out/vandu.bin" | cut -d' ' -f1)"
  [[ "$got" == "$want_sha" ]] || { echo "vandu-video-tools: wrong bytes in round $round" >&2; exit 1; }
  rm -f "$dir/out/"*
  read -r cw cc cm < <(measure sh -c 'curl -s --noproxy "*" --cacert "$1" -o "$2" "$3" && sha256sum "$2"' \
    sh "$dir/tls/cert.pem" "$dir/out/curl.bin" "$url")
  got="$(sha256sum "$dir/out/curl.bin" | cut -d' ' -f1)"
  [[ "$got" == "$want_sha" ]] || { echo "curl: wrong bytes in round $round" >&2; exit 1; }
  rm -f "$dir/out/"*
  read -r ow oc om < <(measure sh -c 'curl -s --noproxy "*" --cacert "$1" -o "$2" "$3" && openssl dgst -sha256 "$2"' \
    sh "$dir/tls/cert.pem" "$dir/out/curl.bin" "$url")
  echo "$vw $vc $vm $cw $cc $cm $ow $oc $om" >> "$results"
  printf 'round %d: vandu %5.2f s wall %5.2f s cpu %6d KiB | curl+sha256sum %5.2f s %5.2f s %6d KiB | curl+openssl %5.2f s %5.2f s %6d KiB\n' \
    "$round" "$vw" "$vc" "$vm" "$cw" "$cc" "$cm" "$ow" "$oc" "$om"
done

python3 - "$results" "$size_mib" <<'PY'
import statistics, sys
rows = [list(map(float, line.split())) for line in open(sys.argv[1]) if line.strip()]
size = float(sys.argv[2]) * 1024 * 1024
vw, vc, vm, cw, cc, cm, ow, oc, om = [statistics.median(c) for c in zip(*rows)]
print(f"median of {len(rows)} rounds, {sys.argv[2]} MiB over loopback https")
print(f"  vandu-video-tools fetch: {vw:.2f} s wall ({size / vw / 1e6:.0f} MB/s), {vc:.2f} s cpu, {vm / 1024:.1f} MiB peak")
print(f"  curl -o + sha256sum:     {cw:.2f} s wall ({size / cw / 1e6:.0f} MB/s), {cc:.2f} s cpu, {cm / 1024:.1f} MiB peak")
print(f"  curl -o + openssl dgst:   {ow:.2f} s wall ({size / ow / 1e6:.0f} MB/s), {oc:.2f} s cpu, {om / 1024:.1f} MiB peak")
print(f"  ratio to curl + sha256sum: wall {vw / cw:.2f}, cpu {vc / cc if cc else float('nan'):.2f}")
print(f"  ratio to curl + openssl:   wall {vw / ow:.2f}, cpu {vc / oc if oc else float('nan'):.2f}")
PY
