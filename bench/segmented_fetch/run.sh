#!/usr/bin/env bash
# Segmented download benchmark: nginx serves a file from tmpfs on loopback, and vandu-fetch -c 16,
# aria2c -x16 -s16 -k1M --file-allocation=falloc, axel -n 16 and curl fetch it into a temporary
# folder in the same run, alternating, for several rounds. Whole-process wall time, CPU time
# (user + system) and peak memory come from GNU time; every download is compared with the served
# file. The script prints each round, then per tool the medians and the ratios to aria2c.
#
# Scenarios:
#   1  the file at full speed
#   2  nginx limit_rate per connection: the aggregate against connections x rate (curl, with its
#      one connection, is left out)
#   3  one slow connection (each tool's second connection at --slow-rate-kib): the wall time
#      against the same tool's run without it, the difference being the tail (curl left out);
#      for vandu-fetch also the bytes it fetched twice (`--stats`)
# Run by hand; never part of scripts/test.
#
#   bench/segmented_fetch/run.sh [--size-mib 4096] [--rounds 3] [--build build/default]
#       [--out /tmp] [--scenarios 1,2,3] [--rate-kib 8192] [--limited-mib 1024]
#       [--slow-mib 512] [--slow-rate-kib 1024] [--connections 16]
set -euo pipefail

size_mib=4096
rounds=3
build="build/default"
out_parent="${TMPDIR:-/tmp}"
scenarios="1,2,3"
rate_kib=8192      # scenario 2: per connection
limited_mib=1024   # scenario 2: file size
slow_mib=512       # scenario 3: file size
slow_rate_kib=1024 # scenario 3: the slow connection
connections=16
while [[ $# -gt 0 ]]; do
  case "$1" in
    --size-mib) size_mib="$2"; shift 2 ;;
    --rounds) rounds="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    --out) out_parent="$2"; shift 2 ;;  # where the temporary download folder is made
    --scenarios) scenarios="$2"; shift 2 ;;
    --rate-kib) rate_kib="$2"; shift 2 ;;
    --limited-mib) limited_mib="$2"; shift 2 ;;
    --slow-mib) slow_mib="$2"; shift 2 ;;
    --slow-rate-kib) slow_rate_kib="$2"; shift 2 ;;
    --connections) connections="$2"; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done

repo="$(cd "$(dirname "$0")/../.." && pwd)"
# shellcheck source=bench/lib/nginx.sh
source "$repo/bench/lib/nginx.sh"
fetch="$(vandu_fetch_program "$repo" "$build")" || exit 1
require_tools nginx curl aria2c axel /usr/bin/time python3 cmp

shm="$(mktemp -d /dev/shm/vandu-bench-seg-XXXXXX)"
out="$(mktemp -d "$out_parent/vandu-bench-seg-out-XXXXXX")"
nginx_pid=""
cleanup() {
  stop_bench_nginx
  rm -rf "$shm" "$out"
}
trap cleanup EXIT
mkdir -p "$shm/www" "$shm/nginx"

make_file() {  # name size_mib
  [[ -f "$shm/www/$1" ]] || head -c "$(($2 * 1024 * 1024))" /dev/urandom > "$shm/www/$1"
}

port="$(free_port)"
# Starts nginx serving the file, with the per-connection and slow-second locations.
start_nginx() {
  start_bench_nginx "$shm/nginx" "$port" \
    "  keepalive_requests 100000;
  # The readiness check takes connection 1, so connection 3 is a tool's second one.
  map \$connection \$second_is_slow { 3 ${slow_rate_kib}k; default 0; }" \
    "    root $shm/www;
    location / { }
    location /limited/ { alias $shm/www/; limit_rate ${rate_kib}k; }
    location /slow-second/ { alias $shm/www/; limit_rate \$second_is_slow; }"
}

# Runs one download under GNU time and checks its bytes; prints "wall cpu peak_kib twice", twice
# being the bytes fetched twice as vandu-fetch --stats reports them (0 for the other tools).
measure() {  # source_file out_file command...
  local source="$1" target="$2"
  shift 2
  rm -f "$target" "$target.st" "$target.aria2" "$target.vandupart"
  local stats="$out/stats"
  local code=0
  /usr/bin/time -f "%e %U %S %M" -o "$stats" "$@" >/dev/null 2>"$out/stderr" || code=$?
  if [[ "$code" != 0 ]]; then
    echo "$* failed (exit $code):" >&2
    cat "$out/stderr" >&2
    exit 1
  fi
  cmp -s "$source" "$target" || { echo "$* gave other bytes than $source" >&2; exit 1; }
  rm -f "$target"
  read -r wall user sys peak < "$stats"
  local twice
  twice="$(sed -n 's/.*fetched twice \([0-9]*\) bytes.*/\1/p' "$out/stderr")"
  echo "$wall $(python3 -c "print(round($user + $sys, 2))") $peak ${twice:-0}"
}

# One download by `tool` of `url` into the out folder.
run_tool() {  # tool url source
  local tool="$1" url="$2" source="$3"
  case "$tool" in
    vandu) measure "$source" "$out/vandu.bin" "$fetch" -q --stats --proxy none --conflict overwrite -c "$connections" \
      -d "$out" -n vandu.bin "$url" ;;
    aria2c) measure "$source" "$out/aria2.bin" aria2c -q --allow-overwrite=true --auto-file-renaming=false \
      --no-conf -x"$connections" -s"$connections" -k1M --file-allocation=falloc -d "$out" -o aria2.bin "$url" ;;
    axel) measure "$source" "$out/axel.bin" axel -q -n "$connections" -o "$out/axel.bin" "$url" ;;
    curl) measure "$source" "$out/curl.bin" curl -s --noproxy '*' -o "$out/curl.bin" "$url" ;;
  esac
}

# Rounds of the tools in turn (the first tool changes each round); results in $1 as
# "round tool wall cpu peak".
rounds_of() {  # results url source tools...
  local results="$1" url="$2" source="$3"
  shift 3
  local tools=("$@")
  : > "$results"
  for round in $(seq "$rounds"); do
    local n=${#tools[@]}
    for i in $(seq 0 $((n - 1))); do
      local tool="${tools[$(((i + round - 1) % n))]}"
      read -r w c m _ < <(run_tool "$tool" "$url" "$source")
      echo "$round $tool $w $c $m" >> "$results"
      printf '  round %d %-7s %7.2f s wall %7.2f s cpu %8d KiB peak\n' "$round" "$tool" "$w" "$c" "$m"
    done
  done
}

summary() {  # results size_mib [rate aggregate: connections rate_kib]
  python3 - "$@" <<'PY'
import collections, statistics, sys
rows = [line.split() for line in open(sys.argv[1]) if line.strip()]
size = float(sys.argv[2]) * 1024 * 1024
by = collections.defaultdict(list)
for r in rows:
    by[r[1]].append(tuple(map(float, r[2:5])))
med = {t: tuple(statistics.median(v[i] for v in vals) for i in range(3)) for t, vals in by.items()}
base = med.get("aria2c")
for tool in ["vandu", "aria2c", "axel", "curl"]:
    if tool not in med:
        continue
    w, c, m = med[tool]
    line = f"  {tool:7s} median {w:7.2f} s wall ({size / w / 1e6:6.0f} MB/s), {c:6.2f} s cpu, {m / 1024:7.1f} MiB peak"
    if base and tool != "aria2c":
        line += f" | vs aria2c: wall {w / base[0]:.2f}, cpu {c / base[1]:.2f}, peak {m / base[2]:.2f}"
    if len(sys.argv) > 3:
        want = float(sys.argv[3]) * float(sys.argv[4]) * 1024
        line += f" | {size / w / want * 100:.0f}% of {sys.argv[3]} x {float(sys.argv[4]) / 1024:g} MiB/s"
    print(line)
PY
}

echo "source in $shm (tmpfs), downloads into $out ($(df --output=fstype "$out" | tail -1)), $connections connections" >&2
start_nginx

if [[ ",$scenarios," == *",1,"* ]]; then
  make_file full.bin "$size_mib"
  echo "scenario 1: ${size_mib} MiB at full speed, $rounds rounds"
  rounds_of "$out/s1" "http://127.0.0.1:$port/full.bin" "$shm/www/full.bin" vandu aria2c axel curl
  summary "$out/s1" "$size_mib"
fi

if [[ ",$scenarios," == *",2,"* ]]; then
  make_file limited.bin "$limited_mib"
  echo "scenario 2: ${limited_mib} MiB, nginx limit_rate ${rate_kib} KiB/s per connection, $rounds rounds"
  rounds_of "$out/s2" "http://127.0.0.1:$port/limited/limited.bin" "$shm/www/limited.bin" vandu aria2c axel
  summary "$out/s2" "$limited_mib" "$connections" "$rate_kib"
fi

if [[ ",$scenarios," == *",3,"* ]]; then
  make_file slow.bin "$slow_mib"
  echo "scenario 3: ${slow_mib} MiB, the second connection at ${slow_rate_kib} KiB/s, $rounds rounds"
  : > "$out/s3"
  for round in $(seq "$rounds"); do
    for tool in vandu aria2c axel; do
      # A fresh nginx numbers its connections from 1 again, so each run has its own slow second one.
      stop_bench_nginx; start_nginx
      read -r bw _ _ _ < <(run_tool "$tool" "http://127.0.0.1:$port/slow.bin" "$shm/www/slow.bin")
      stop_bench_nginx; start_nginx
      read -r sw sc sm st < <(run_tool "$tool" "http://127.0.0.1:$port/slow-second/slow.bin" "$shm/www/slow.bin")
      echo "$round $tool $sw $sc $sm $bw $st" >> "$out/s3"
      printf '  round %d %-7s %7.2f s wall with the slow connection, %7.2f s without: tail %6.2f s%s\n' \
        "$round" "$tool" "$sw" "$bw" "$(python3 -c "print($sw - $bw)")" \
        "$([[ "$tool" == vandu ]] && python3 -c "print(f', fetched twice {$st / 1048576:.2f} MiB')")"
    done
  done
  python3 - "$out/s3" "$slow_mib" <<'PY'
import collections, statistics, sys
by = collections.defaultdict(list)
for r in (line.split() for line in open(sys.argv[1]) if line.strip()):
    by[r[1]].append((float(r[2]), float(r[5]), float(r[6])))
size = float(sys.argv[2]) * 1024 * 1024
tails = {}
for tool, vals in by.items():
    slow = statistics.median(v[0] for v in vals)
    fast = statistics.median(v[1] for v in vals)
    tails[tool] = slow - fast
    line = f"  {tool:7s} median {slow:7.2f} s with the slow connection, {fast:7.2f} s without, tail {slow - fast:6.2f} s"
    if tool == "vandu":
        twice = statistics.median(v[2] for v in vals)
        line += f", fetched twice {twice / 1048576:.2f} MiB ({twice / size * 100:.2f} % of the file)"
    print(line)
if "vandu" in tails and tails.get("aria2c"):
    print(f"  vandu's tail / aria2c's tail: {tails['vandu'] / tails['aria2c']:.2f}")
PY
fi
