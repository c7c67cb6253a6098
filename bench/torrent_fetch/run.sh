#!/usr/bin/env bash
# Torrent download benchmark on loopback: one seed (vandu-torrent seed) serves a file from tmpfs,
# announced to a tracker stand-in (vandu-torrent tracker), and four downloaders fetch it in turn
# into tmpfs: vandu-torrent get, the whole manager (vandu-core-harness --torrent-loopback: a
# torrent item added from the .torrent's bytes, its job, the progress pass and checkpoints, until
# its `completed` event), a raw libtorrent session with the same settings (raw_session.py, Debian's
# python3-libtorrent) and transmission-cli (DHT, local discovery and port mapping off).
# Whole-process wall time and CPU time (user + system) from GNU time (transmission's: see
# run_transmission); every download is compared with the seeded file. Then a rate round
# (vandu-torrent get --rate over about 20 s) and the piece map of 10^6 pieces
# (bench-torrent-piece-map).
# Targets: wall <= 1.1 x and CPU <= 1.2 x the raw session's; the harness's wall <= 1.05 x
# vandu-torrent get's; the rate holds at 90-105 %; the piece map under 5 ms. Run by hand; never
# part of scripts/test.
#
#   bench/torrent_fetch/run.sh [--size-mib 1024] [--rounds 3] [--build build/default]
#       [--rate 4194304] [--rate-seconds 20] [--tools "vandu harness raw transmission"]
set -euo pipefail

size_mib=1024
rounds=3
build="build/default"
rate=4194304
rate_seconds=20
tools=(vandu harness raw transmission)
# transmission-cli is given this long, then counted as not finished. Transmission 3.00 never
# dials a loopback peer it learns from a tracker (it logs "Got 1 peers from tracker" and never
# connects), but accepts one that dials it: its round has a seed of its own, started once
# transmission has announced, which then hears of it and dials it.
transmission_bound=600
while [[ $# -gt 0 ]]; do
  case "$1" in
    --size-mib) size_mib="$2"; shift 2 ;;
    --rounds) rounds="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    --rate) rate="$2"; shift 2 ;;
    --rate-seconds) rate_seconds="$2"; shift 2 ;;
    --transmission-bound) transmission_bound="$2"; shift 2 ;;
    --tools) read -r -a tools <<<"$2"; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done

repo="$(cd "$(dirname "$0")/../.." && pwd)"
tool="$repo/$build/tools/vandu-torrent/vandu-torrent"
harness="$repo/$build/tools/vandu-core-harness/vandu-core-harness"
piece_map="$repo/$build/bench/torrent_fetch/bench-torrent-piece-map"
raw="$repo/bench/torrent_fetch/raw_session.py"
for t in "$tool" "$harness" "$piece_map" transmission-cli /usr/bin/time /usr/bin/python3 cmp base64; do
  command -v "$t" >/dev/null || { echo "missing $t" >&2; exit 1; }
done

work="$(mktemp -d /dev/shm/vandu-torrent-bench.XXXXXX)"
echo "work folder $work" >&2
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
[[ -n "${KEEP_WORK:-}" ]] && trap - EXIT

mkdir -p "$work/src" "$work/rate-src"
head -c "$((size_mib * 1048576))" /dev/urandom >"$work/src/data.bin"
rate_bytes=$((rate * rate_seconds))
head -c "$rate_bytes" /dev/urandom >"$work/rate-src/rate.bin"

"$tool" tracker >"$work/tracker.out" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [[ -s "$work/tracker.out" ]] && break; sleep 0.1; done
announce="$(head -1 "$work/tracker.out")"
"$tool" make "$work/src/data.bin" --out "$work/data.torrent" --tracker "$announce" --piece-size 1048576 >/dev/null
"$tool" make "$work/rate-src/rate.bin" --out "$work/rate.torrent" --tracker "$announce" --piece-size 262144 >/dev/null

start_seed() {  # torrent from log
  "$tool" seed "$1" --from "$2" >"$3" 2>&1 &
  pids+=($!)
  for _ in $(seq 600); do grep -qs '^seeding' "$3" && return 0; sleep 0.1; done
  echo "the seed of $1 did not start: $(cat "$3")" >&2
  exit 1
}
start_seed "$work/data.torrent" "$work/src" "$work/seed.log"
start_seed "$work/rate.torrent" "$work/rate-src" "$work/rate-seed.log"

# transmission-cli's settings: loopback, no DHT, local discovery, port mapping or uTP; it keeps
# seeding when done, so its finish script ends it.
mkdir -p "$work/tr-config"
cat >"$work/tr-config/settings.json" <<JSON
{"dht-enabled": false, "lpd-enabled": false, "pex-enabled": false, "port-forwarding-enabled": false,
 "utp-enabled": false, "rpc-enabled": false, "bind-address-ipv4": "127.0.0.1", "bind-address-ipv6": "::1",
 "peer-port-random-on-start": true,
 "speed-limit-down-enabled": false, "speed-limit-up-enabled": false, "encryption": 0}
JSON
printf '#!/bin/sh\nkill -INT $PPID\n' >"$work/tr-done.sh"
chmod +x "$work/tr-done.sh"

# The harness's commands: the torrent item from the .torrent's bytes, saved into the out folder.
harness_commands() {  # out
  printf 'add_torrent {"source":{"type":"file","value":"%s"},"name":"data.bin","saveDir":"%s"}\n' \
    "$(base64 -w0 "$work/data.torrent")" "$1"
  printf 'wait_for completed 7200\nquit\n'
}

# Each tool's own state (the session's files, written with fsync) goes into the tmpfs work
# folder as its download does: a busy disk's fsync is not the engine's speed.
run_tool() {  # name out
  local name=$1 out=$2
  case "$name" in
    vandu) TMPDIR="$work" "$tool" get "$work/data.torrent" --out "$out" 2>/dev/null ;;
    harness) rm -rf "$work/harness-data" "$work/harness-state"
      harness_commands "$out" | XDG_STATE_HOME="$work/harness-state" "$harness" --torrent-loopback \
        --data-dir "$work/harness-data" --download-dir "$out" >"$work/harness.out" 2>/dev/null ;;
    raw) /usr/bin/python3 "$raw" "$work/data.torrent" "$out" ;;
  esac
}

# transmission-cli's round: it announces, then a seed of its own starts and dials it. Its wall
# runs from that seed's "seeding" line to transmission's end; its CPU is transmission's alone.
run_transmission() {  # out
  rm -rf "$work/tr-config/resume" "$work/tr-config/torrents" "$work/tr-seed.log"
  /usr/bin/time -f '%e %U %S' -o "$work/tr-time" timeout "$transmission_bound" transmission-cli \
    -g "$work/tr-config" -w "$1" -f "$work/tr-done.sh" "$work/data.torrent" >"$work/tr.log" 2>&1 &
  local tr_pid=$!
  for _ in $(seq 600); do tr '\r' '\n' <"$work/tr.log" | grep -q 'peers from tracker' && break; sleep 0.1; done
  "$tool" seed "$work/data.torrent" --from "$work/src" >"$work/tr-seed.log" 2>&1 &
  local seed_pid=$!
  for _ in $(seq 1200); do grep -q '^seeding' "$work/tr-seed.log" && break; sleep 0.05; done
  local begin end
  begin=$(date +%s.%N)
  wait "$tr_pid" || true
  end=$(date +%s.%N)
  kill "$seed_pid" 2>/dev/null || true
  wait "$seed_pid" 2>/dev/null || true
  read -r _ user sys <"$work/tr-time"
  printf '%.2f %s %s\n' "$(echo "$end - $begin" | bc)" "$user" "$sys" >"$work/time"
}

declare -A walls cpus
for round in $(seq "$rounds"); do
  for i in "${!tools[@]}"; do
    name=${tools[$(((i + round - 1) % ${#tools[@]}))]}
    out="$work/out-$name"
    rm -rf "$out"; mkdir -p "$out"
    if [[ $name == transmission ]]; then
      run_transmission "$out"
    else
      /usr/bin/time -f '%e %U %S' -o "$work/time" bash -c "$(declare -f run_tool harness_commands); tool='$tool' harness='$harness' raw='$raw' work='$work' run_tool $name '$out'"
    fi
    read -r wall user sys <"$work/time"
    if ! cmp -s "$out/data.bin" "$work/src/data.bin"; then
      if [[ $name == transmission ]]; then
        echo "round $round transmission: not finished within ${transmission_bound} s ($(tr '\r' '\n' <"$work/tr.log" | grep Progress | tail -1))"
        rm -rf "$out"
        continue
      fi
      echo "$name: the download differs from the seeded file" >&2
      exit 1
    fi
    cpu=$(echo "$user + $sys" | bc)
    walls[$name]+="$wall "
    cpus[$name]+="$cpu "
    echo "round $round $name: wall $wall s, CPU $cpu s"
    rm -rf "$out"
  done
done

median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
# Each tool against the raw session, and the harness against vandu-torrent get (each where both ran).
ratio() {  # value base
  [[ -n "$2" ]] && printf '%.2f' "$(echo "$1 / $2" | bc -l)" || printf 'n/a'
}
raw_wall=$(echo "${walls[raw]:-}" | median)
raw_cpu=$(echo "${cpus[raw]:-}" | median)
get_wall=$(echo "${walls[vandu]:-}" | median)
echo
echo "| tool | wall | CPU | wall / raw | CPU / raw | wall / vandu-torrent get |"
echo "|---|---|---|---|---|---|"
for name in "${tools[@]}"; do
  [[ -n "${walls[$name]:-}" ]] || { echo "| $name | did not finish | | | | |"; continue; }
  w=$(echo "${walls[$name]}" | median)
  c=$(echo "${cpus[$name]}" | median)
  printf '| %s | %s s | %s s | %s | %s | %s |\n' "$name" "$w" "$c" "$(ratio "$w" "$raw_wall")" "$(ratio "$c" "$raw_cpu")" \
    "$(ratio "$w" "$get_wall")"
done

# The rate round: rate_seconds worth of bytes at the limit; the share of the limit achieved from
# the first byte on (the tool's last line), and over the whole process.
rm -rf "$work/out-rate"; mkdir -p "$work/out-rate"
/usr/bin/time -f '%e' -o "$work/time" "$tool" get "$work/rate.torrent" --out "$work/out-rate" --rate "$rate" 2>"$work/rate.log"
wall=$(cat "$work/time")
cmp -s "$work/out-rate/rate.bin" "$work/rate-src/rate.bin" || { echo "rate: the download differs" >&2; exit 1; }
read -r moved seconds < <(sed -n 's/.*; \([0-9]*\) bytes in \([0-9.]*\) s after the first/\1 \2/p' "$work/rate.log")
echo
printf 'rate %s B/s: %s bytes in %s s after the first byte = %.1f %% of the limit (%.1f %% over the whole process, %s s)\n' \
  "$rate" "$moved" "$seconds" "$(echo "100 * $moved / $seconds / $rate" | bc -l)" \
  "$(echo "100 * $rate_bytes / $wall / $rate" | bc -l)" "$wall"

echo
"$piece_map" 1000000 160 200
