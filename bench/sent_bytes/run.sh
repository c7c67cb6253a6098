#!/usr/bin/env bash
# Bytes a server sends for one segmented download: nginx serves files from tmpfs on loopback with
# an access log of every request (its Range header, its status and the body bytes nginx wrote to
# the socket), and vandu-fetch fetches each file with each connection count, rounds after rounds.
# The script prints per download the body bytes sent beyond the file's size (bytes thrown away by
# the client: a request cut short after the server had sent them, or a range asked for twice),
# the bytes requested beyond the size, the requests and the connections, and the wall time; then
# the medians. aria2c (-x N -s N -k1M) runs beside it when installed, for comparison.
# Run by hand; never part of scripts/test.
#
#   bench/sent_bytes/run.sh [--sizes-mib "108 1024"] [--connections "8 16"] [--rounds 3]
#       [--build build/default] [--tools "vandu aria2c"] [--log DIR] [--rate 1m]
set -euo pipefail

sizes_mib="108 1024"
connection_counts="8 16"
rounds=3
build="build/default"
tools="vandu aria2c"
log_dir=""
rate=""
while [[ $# -gt 0 ]]; do
  case "$1" in
    --sizes-mib) sizes_mib="$2"; shift 2 ;;
    --connections) connection_counts="$2"; shift 2 ;;
    --rounds) rounds="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    --tools) tools="$2"; shift 2 ;;
    --log) log_dir="$2"; shift 2 ;;  # keeps each download's access log there
    --rate) rate="$2"; shift 2 ;;  # nginx limit_rate per connection (none by default)
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done

repo="$(cd "$(dirname "$0")/../.." && pwd)"
# shellcheck source=bench/lib/nginx.sh
source "$repo/bench/lib/nginx.sh"
fetch="$(vandu_fetch_program "$repo" "$build")" || exit 1
require_tools nginx curl python3 cmp /usr/bin/time
[[ " $tools " == *" aria2c "* ]] && ! command -v aria2c >/dev/null && tools="${tools//aria2c/}"
[[ -n "$log_dir" ]] && mkdir -p "$log_dir"

dir="$(mktemp -d /dev/shm/vandu-bench-sent-XXXXXX)"
nginx_pid=""
cleanup() {
  stop_bench_nginx
  rm -rf "$dir"
}
trap cleanup EXIT
mkdir -p "$dir/www" "$dir/out" "$dir/nginx"

port="$(free_port)"
start_bench_nginx "$dir/nginx" "$port" \
  "  keepalive_requests 100000;
  log_format sent '\$status \$body_bytes_sent \$connection \"\$http_range\" \$msec \$request_time \$request_uri';" \
  "    root $dir/www;
    access_log $dir/nginx/sent.log sent;
    location / { ${rate:+limit_rate $rate;} }"

# One download; prints "wall served sent_beyond requested_beyond requests connections", served being
# the time from the first request's start to the last one's end in nginx's log (the client's wall
# time also holds its start, its exit and, for vandu-fetch, its 100 ms progress tick).
one_download() {  # tool connections file size_bytes tag
  local tool="$1" count="$2" file="$3" size="$4" tag="$5"
  local target="$dir/out/$tool.bin" url="http://127.0.0.1:$port/$file"
  rm -f "$target" "$target.aria2" "$target.vandupart"
  : > "$dir/nginx/sent.log"
  local started ended
  started="$(date +%s.%N)"
  case "$tool" in
    vandu) "$fetch" -q --proxy none --conflict overwrite -c "$count" -d "$dir/out" -n "$tool.bin" "$url" \
      >/dev/null 2>"$dir/stderr" ;;
    aria2c) aria2c -q --allow-overwrite=true --auto-file-renaming=false --no-conf -x"$count" -s"$count" -k1M \
      --file-allocation=falloc -d "$dir/out" -o "$tool.bin" "$url" >/dev/null 2>"$dir/stderr" ;;
  esac || { echo "$tool failed:" >&2; cat "$dir/stderr" >&2; exit 1; }
  ended="$(date +%s.%N)"
  cmp -s "$dir/www/$file" "$target" || { echo "$tool gave other bytes than $file" >&2; exit 1; }
  rm -f "$target"
  # nginx writes a request's line when the request ends; a closed connection's last one too.
  for _ in $(seq 100); do
    [[ -s "$dir/nginx/sent.log" ]] && break
    sleep 0.05
  done
  [[ -n "$log_dir" ]] && cp "$dir/nginx/sent.log" "$log_dir/$tag.log"
  python3 - "$dir/nginx/sent.log" "$size" "$started" "$ended" <<'PY'
import re, sys
size = int(sys.argv[2])
sent = requested = requests = 0
connections = set()
began = done = None
for line in open(sys.argv[1]):
    m = re.match(r'(\d+) (\d+) (\d+) "([^"]*)" ([\d.]+) ([\d.]+) ', line)
    if not m or m.group(1) not in ("200", "206"):
        continue
    requests += 1
    sent += int(m.group(2))
    connections.add(m.group(3))
    ended, took = float(m.group(5)), float(m.group(6))
    began = ended - took if began is None else min(began, ended - took)
    done = ended if done is None else max(done, ended)
    r = re.match(r"bytes=(\d+)-(\d*)$", m.group(4))
    if r:
        low = int(r.group(1))
        high = int(r.group(2)) if r.group(2) else size - 1
        requested += min(high, size - 1) - low + 1
    else:
        requested += size
print(f"{float(sys.argv[4]) - float(sys.argv[3]):.3f} {done - began:.3f} {sent - size} {requested - size} {requests} {len(connections)}")
PY
}

results="$dir/results"
: > "$results"
for mib in $sizes_mib; do
  file="file-$mib.bin"
  head -c "$((mib * 1024 * 1024))" /dev/urandom > "$dir/www/$file"
  size=$((mib * 1024 * 1024))
  for count in $connection_counts; do
    for round in $(seq "$rounds"); do
      for tool in $tools; do
        read -r wall served sent asked requests conns < <(one_download "$tool" "$count" "$file" "$size" "$tool-c$count-$mib-$round")
        echo "$mib $count $tool $wall $served $sent $asked $requests $conns" >> "$results"
        printf '%5d MiB -c %-2d %-6s round %d: %6.2f s (served in %6.3f s), sent beyond the size %8.2f MB, requested beyond %8.2f MB, %4d requests on %2d connections\n' \
          "$mib" "$count" "$tool" "$round" "$wall" "$served" "$(python3 -c "print($sent / 1e6)")" \
          "$(python3 -c "print($asked / 1e6)")" "$requests" "$conns"
      done
    done
  done
done

python3 - "$results" <<'PY'
import collections, statistics, sys
by = collections.defaultdict(list)
for r in (line.split() for line in open(sys.argv[1]) if line.strip()):
    by[(int(r[0]), int(r[1]), r[2])].append(tuple(map(float, r[3:9])))
print("medians:")
for (mib, count, tool), vals in sorted(by.items()):
    med = [statistics.median(v[i] for v in vals) for i in range(6)]
    sent = [v[2] / 1e6 for v in vals]
    print(f"  {mib:5d} MiB -c {count:<2d} {tool:6s} {med[0]:6.2f} s (served in {med[1]:.3f} s), sent beyond {med[2] / 1e6:7.2f} MB "
          f"(rounds {', '.join(f'{s:.2f}' for s in sent)}), requested beyond {med[3] / 1e6:7.2f} MB, "
          f"{med[4]:.0f} requests, {med[5]:.0f} connections")
PY
