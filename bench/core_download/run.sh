#!/usr/bin/env bash
# One download through the whole download manager against the engine alone: nginx serves a file
# from tmpfs on loopback; `vandu-core-harness` (a Core in a fresh data folder: the queue pump, the
# progress pass every 250 ms, the checkpoints every 2 s and the scheduler all running) adds it,
# starts it with 16 connections and waits for `itemCompleted`; `vandu-fetch -c 16` fetches the same
# file into the same kind of folder. Rounds alternate; every download is compared with the served
# file outside the timing. Whole-process wall time, CPU time (user + system) and peak memory come
# from GNU time. Prints each round, then the medians and the harness's ratio to vandu-fetch.
# Run by hand; never part of scripts/test.
#
#   bench/core_download/run.sh [--size-mib 2048] [--rounds 3] [--build build/default] [--out /tmp]
#       [--connections 16]
set -euo pipefail

size_mib=2048
rounds=3
build="build/default"
out_parent="${TMPDIR:-/tmp}"
connections=16
while [[ $# -gt 0 ]]; do
  case "$1" in
    --size-mib) size_mib="$2"; shift 2 ;;
    --rounds) rounds="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    --out) out_parent="$2"; shift 2 ;;  # where the temporary download folders are made
    --connections) connections="$2"; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done

repo="$(cd "$(dirname "$0")/../.." && pwd)"
# shellcheck source=bench/lib/nginx.sh
source "$repo/bench/lib/nginx.sh"
fetch="$(vandu_fetch_program "$repo" "$build")" || exit 1
harness="$repo/$build/tools/vandu-core-harness/vandu-core-harness"
[[ -x "$harness" ]] || { echo "build vandu-core-harness first: cmake --build $build --target vandu-core-harness" >&2; exit 1; }
require_tools nginx curl /usr/bin/time python3 cmp

shm="$(mktemp -d /dev/shm/vandu-bench-core-XXXXXX)"
out="$(mktemp -d "$out_parent/vandu-bench-core-out-XXXXXX")"
nginx_pid=""
cleanup() {
  stop_bench_nginx
  rm -rf "$shm" "$out"
}
trap cleanup EXIT
mkdir -p "$shm/www" "$shm/nginx"
random_file "$shm/www/file.bin" "$size_mib" > /dev/null
port="$(free_port)"
start_bench_nginx "$shm/nginx" "$port" "  keepalive_requests 100000;" "    root $shm/www;"
url="http://127.0.0.1:$port/file.bin"

# run_timed LABEL FOLDER COMMAND...: times the command, checks the file.bin under FOLDER, prints one line
# "LABEL wall cpu rss_kib" and appends it to $out/figures.
run_timed() {
  local label="$1" folder="$2"
  shift 2
  /usr/bin/time -f '%e %U %S %M' -o "$out/time" "$@" > "$out/stdout" 2> "$out/stderr" || {
    echo "$label failed:" >&2
    tail -20 "$out/stderr" >&2
    exit 1
  }
  # The Core puts the file into its category's folder under the download folder.
  local got
  got="$(find "$folder" -name file.bin -type f | head -1)"
  [[ -n "$got" ]] && cmp -s "$got" "$shm/www/file.bin" || { echo "$label: the download differs from the served file" >&2; exit 1; }
  read -r wall user sys rss < "$out/time"
  local cpu
  cpu="$(python3 -c "print(f'{$user + $sys:.2f}')")"
  printf '%-8s wall %6.2f s  cpu %6.2f s  peak %7d KiB\n' "$label" "$wall" "$cpu" "$rss"
  printf '%s %s %s %s\n' "$label" "$wall" "$cpu" "$rss" >> "$out/figures"
}

harness_round() {
  local data="$out/data" folder="$out/harness"
  rm -rf "$data" "$folder"
  mkdir -p "$data" "$folder"
  local settings
  settings="{\"downloads\":{\"defaultConnections\":$connections}}"
  # The item's completion event ends the wait; `shutdown` then ends the harness as the program would.
  printf 'update_settings %s\nadd %s\nstart_items -\nwait_for completed 3600\nshutdown\n' "$settings" "$url" |
    XDG_STATE_HOME="$out/state" run_timed harness "$folder" "$harness" --data-dir "$data" --download-dir "$folder"
  grep -q '"reply":"wait_for","ok":true' "$out/stdout" || { echo "harness: the item did not complete" >&2; tail -5 "$out/stdout" >&2; exit 1; }
}

fetch_round() {
  local folder="$out/fetch"
  rm -rf "$folder"
  mkdir -p "$folder"
  run_timed fetch "$folder" "$fetch" -c "$connections" -d "$folder" "$url"
}

echo "file $size_mib MiB from tmpfs, $connections connections, downloads into $out_parent, $rounds rounds"
for round in $(seq "$rounds"); do
  echo "round $round"
  if (( round % 2 == 1 )); then harness_round; fetch_round; else fetch_round; harness_round; fi
  rm -rf "$out/harness" "$out/fetch"
done

python3 - "$out/figures" <<'PY'
import statistics, sys
rows = [line.split() for line in open(sys.argv[1])]
med = {}
for tool in ("harness", "fetch"):
    mine = [r for r in rows if r[0] == tool]
    med[tool] = [statistics.median(float(r[i]) for r in mine) for i in (1, 2, 3)]
    print(f"median {tool:8s} wall {med[tool][0]:6.2f} s  cpu {med[tool][1]:6.2f} s  peak {med[tool][2]:8.0f} KiB")
print(f"harness / fetch: wall {med['harness'][0] / med['fetch'][0]:.3f}  cpu {med['harness'][1] / med['fetch'][1]:.3f}")
PY
