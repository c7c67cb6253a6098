#!/usr/bin/env bash
# FTP download benchmark: vsftpd serves a file from tmpfs on loopback (anonymous, passive), and
# vandu-fetch -c 8, aria2c -x8 -s8 -k1M, lftp -c "pget -n 8" and curl fetch it into a temporary
# folder, alternating, for several rounds. Whole-process wall time, CPU time (user + system) and
# peak memory come from GNU time; every download is compared with the served file.
#
# Rounds:
#   full       the file at full speed
#   throttled  vsftpd's anon_max_rate per connection: the aggregate against connections x rate
#              (curl, with one connection, is left out)
#   ftps       the file over explicit TLS (AUTH TLS) with a certificate made for the run; aria2c
#              has no FTPS, so vandu-fetch's FTPS is set against its own plain FTP of the full round
#   shapes     not in the default set: bench-ftp-shapes (shapes.cpp) in its three shapes of reading
#              and writing threads, without libcurl or any user-space copy, beside vandu-fetch and
#              aria2c at full speed: what the shapes themselves cost in CPU
# Run by hand; never part of scripts/test.
#
#   bench/ftp_fetch/run.sh [--size-mib 1024] [--rounds 3] [--build build/default] [--out /tmp]
#       [--rounds-of full,throttled,ftps] [--rate-kib 8192] [--throttled-mib 256] [--connections 8]
set -euo pipefail

size_mib=1024
rounds=3
build="build/default"
out_parent="${TMPDIR:-/tmp}"
which_rounds="full,throttled,ftps"
rate_kib=8192
throttled_mib=256
connections=8
while [[ $# -gt 0 ]]; do
  case "$1" in
    --size-mib) size_mib="$2"; shift 2 ;;
    --rounds) rounds="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    --out) out_parent="$2"; shift 2 ;;
    --rounds-of) which_rounds="$2"; shift 2 ;;
    --rate-kib) rate_kib="$2"; shift 2 ;;
    --throttled-mib) throttled_mib="$2"; shift 2 ;;
    --connections) connections="$2"; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done

repo="$(cd "$(dirname "$0")/../.." && pwd)"
# shellcheck source=bench/lib/nginx.sh
source "$repo/bench/lib/nginx.sh"
fetch="$(vandu_fetch_program "$repo" "$build")" || exit 1
shapes="$repo/$build/bench/ftp_fetch/bench-ftp-shapes"
require_tools vsftpd curl aria2c lftp openssl /usr/bin/time python3 cmp

shm="$(mktemp -d /dev/shm/vandu-bench-ftp-XXXXXX)"
out="$(mktemp -d "$out_parent/vandu-bench-ftp-out-XXXXXX")"
vsftpd_pid=""
stop_vsftpd() {
  if [[ -n "$vsftpd_pid" ]]; then
    kill "$vsftpd_pid" 2>/dev/null || true
    wait "$vsftpd_pid" 2>/dev/null || true
    vsftpd_pid=""
  fi
}
cleanup() {
  stop_vsftpd
  rm -rf "$shm" "$out"
}
trap cleanup EXIT
mkdir -p "$shm/www" "$shm/empty" "$shm/conf"
chmod 755 "$shm" "$shm/www" "$shm/empty"

make_file() {  # name size_mib
  [[ -f "$shm/www/$1" ]] || head -c "$(($2 * 1024 * 1024))" /dev/urandom > "$shm/www/$1"
  chmod 644 "$shm/www/$1"
}

# A certificate for 127.0.0.1 that the clients trust for the FTPS round.
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 -subj /CN=127.0.0.1 \
  -addext "subjectAltName=IP:127.0.0.1,DNS:localhost" -keyout "$shm/conf/key.pem" -out "$shm/conf/cert.pem" 2>/dev/null

port="$(free_port)"
pasv_min="$(free_port)"
# Starts vsftpd on $port: rate in bytes/s per connection (0: none), tls yes/no.
start_vsftpd() {  # rate tls
  local rate="$1" tls="$2"
  {
    echo "listen=YES"; echo "listen_ipv6=NO"; echo "listen_address=127.0.0.1"; echo "listen_port=$port"
    echo "background=NO"; echo "anonymous_enable=YES"; echo "no_anon_password=YES"; echo "local_enable=NO"
    echo "write_enable=NO"; echo "anon_root=$shm/www"; echo "pasv_enable=YES"; echo "port_enable=NO"
    echo "pasv_min_port=$pasv_min"; echo "pasv_max_port=$((pasv_min + 64))"; echo "max_per_ip=0"
    echo "max_clients=0"; echo "anon_max_rate=$rate"; echo "seccomp_sandbox=NO"; echo "isolate=NO"
    echo "isolate_network=NO"; echo "secure_chroot_dir=$shm/empty"; echo "xferlog_enable=NO"
    echo "syslog_enable=NO"; echo "vsftpd_log_file=$shm/conf/vsftpd.log"
    [[ "$(id -u)" != 0 ]] && echo "run_as_launching_user=YES"
    if [[ "$tls" == yes ]]; then
      echo "ssl_enable=YES"; echo "allow_anon_ssl=YES"; echo "force_anon_logins_ssl=NO"
      echo "force_anon_data_ssl=NO"; echo "ssl_tlsv1=YES"; echo "ssl_sslv2=NO"; echo "ssl_sslv3=NO"
      echo "require_ssl_reuse=YES"; echo "ssl_ciphers=HIGH"
      echo "rsa_cert_file=$shm/conf/cert.pem"; echo "rsa_private_key_file=$shm/conf/key.pem"
    else
      echo "ssl_enable=NO"
    fi
  } > "$shm/conf/vsftpd.conf"
  vsftpd "$shm/conf/vsftpd.conf" &
  vsftpd_pid=$!
  for _ in $(seq 100); do
    python3 -c "import socket,sys; socket.create_connection(('127.0.0.1', $port), 0.2).close()" 2>/dev/null && return 0
    sleep 0.05
  done
  echo "vsftpd did not start" >&2
  exit 1
}

# Runs one download under GNU time and checks its bytes; prints "wall cpu peak_kib".
measure() {  # source_file out_file command...
  local source="$1" target="$2"
  shift 2
  rm -f "$target" "$target.aria2" "$target.vandupart" "$target.lftp-pget-status"
  local stats="$out/stats" code=0
  /usr/bin/time -f "%e %U %S %M" -o "$stats" "$@" >/dev/null 2>"$out/stderr" || code=$?
  if [[ "$code" != 0 ]]; then
    echo "$* failed (exit $code):" >&2
    cat "$out/stderr" >&2
    exit 1
  fi
  cmp -s "$source" "$target" || { echo "$* gave other bytes than $source" >&2; exit 1; }
  rm -f "$target"
  read -r wall user sys peak < "$stats"
  echo "$wall $(python3 -c "print(round($user + $sys, 2))") $peak"
}

run_tool() {  # tool path source scheme
  local tool="$1" path="$2" source="$3" scheme="$4"
  local url="$scheme://127.0.0.1:$port$path"
  local lftp_tls="set ftp:ssl-allow no;"
  [[ "$scheme" == ftps ]] && lftp_tls="set ftp:ssl-force yes; set ftp:ssl-protect-data yes; set ssl:ca-file $shm/conf/cert.pem;"
  case "$tool" in
    vandu) measure "$source" "$out/vandu.bin" "$fetch" -q --proxy none --conflict overwrite -c "$connections" \
      --ca-file "$shm/conf/cert.pem" -d "$out" -n vandu.bin "$url" ;;
    aria2c) measure "$source" "$out/aria2.bin" aria2c -q --allow-overwrite=true --auto-file-renaming=false \
      --no-conf -x"$connections" -s"$connections" -k1M -d "$out" -o aria2.bin "$url" ;;
    lftp) measure "$source" "$out/lftp.bin" lftp -c "set cmd:fail-exit yes; set net:max-retries 1; $lftp_tls
      open -u anonymous,anonymous@ ftp://127.0.0.1:$port; pget -n $connections $path -o $out/lftp.bin" ;;
    worker-writer|locked-write|one-thread) measure "$source" "$out/$tool.bin" "$shapes" "$tool" "$port" "$path" \
      "$(stat -c %s "$source")" "$connections" "$out/$tool.bin" ;;
    curl) measure "$source" "$out/curl.bin" curl -s --noproxy '*' --cacert "$shm/conf/cert.pem" \
      $([[ "$scheme" == ftps ]] && echo --ssl-reqd) -o "$out/curl.bin" "ftp://127.0.0.1:$port$path" ;;
  esac
}

# Rounds of the tools in turn (the first tool changes each round); results in $1.
rounds_of() {  # results path source scheme tools...
  local results="$1" path="$2" source="$3" scheme="$4"
  shift 4
  local tools=("$@")
  : > "$results"
  for round in $(seq "$rounds"); do
    local n=${#tools[@]}
    for i in $(seq 0 $((n - 1))); do
      local tool="${tools[$(((i + round - 1) % n))]}"
      read -r w c m < <(run_tool "$tool" "$path" "$source" "$scheme")
      echo "$round $tool $w $c $m" >> "$results"
      printf '  round %d %-13s %7.2f s wall %7.2f s cpu %8d KiB peak\n' "$round" "$tool" "$w" "$c" "$m"
    done
  done
}

summary() {  # results size_mib base [connections rate_kib]
  python3 - "$@" <<'PY'
import collections, statistics, sys
rows = [line.split() for line in open(sys.argv[1]) if line.strip()]
size = float(sys.argv[2]) * 1024 * 1024
by = collections.defaultdict(list)
for r in rows:
    by[r[1]].append(tuple(map(float, r[2:5])))
med = {t: tuple(statistics.median(v[i] for v in vals) for i in range(3)) for t, vals in by.items()}
base_name = sys.argv[3]
base = med.get(base_name)
for tool in ["vandu", "aria2c", "lftp", "curl", "worker-writer", "locked-write", "one-thread"]:
    if tool not in med:
        continue
    w, c, m = med[tool]
    line = f"  {tool:13s} median {w:7.2f} s wall ({size / w / 1e6:6.0f} MB/s), {c:6.2f} s cpu, {m / 1024:7.1f} MiB peak"
    if base and tool != base_name:
        line += f" | vs {base_name}: wall {w / base[0]:.2f}, cpu {c / base[1]:.2f}, peak {m / base[2]:.2f}"
    if len(sys.argv) > 4:
        want = float(sys.argv[4]) * float(sys.argv[5]) * 1024
        line += f" | {size / w / want * 100:.0f}% of {sys.argv[4]} x {float(sys.argv[5]) / 1024:g} MiB/s"
    print(line)
PY
}

echo "source in $shm (tmpfs), downloads into $out ($(df --output=fstype "$out" | tail -1)), $connections connections" >&2

if [[ ",$which_rounds," == *",full,"* ]]; then
  make_file full.bin "$size_mib"
  start_vsftpd 0 no
  echo "full: ${size_mib} MiB at full speed, $rounds rounds"
  rounds_of "$out/full" /full.bin "$shm/www/full.bin" ftp vandu aria2c lftp curl
  summary "$out/full" "$size_mib" aria2c
  stop_vsftpd
fi

if [[ ",$which_rounds," == *",throttled,"* ]]; then
  make_file throttled.bin "$throttled_mib"
  start_vsftpd $((rate_kib * 1024)) no
  echo "throttled: ${throttled_mib} MiB, anon_max_rate ${rate_kib} KiB/s per connection, $rounds rounds"
  rounds_of "$out/throttled" /throttled.bin "$shm/www/throttled.bin" ftp vandu aria2c lftp
  summary "$out/throttled" "$throttled_mib" aria2c "$connections" "$rate_kib"
  stop_vsftpd
fi

if [[ ",$which_rounds," == *",ftps,"* ]]; then
  make_file full.bin "$size_mib"
  start_vsftpd 0 yes
  echo "ftps: ${size_mib} MiB over explicit TLS, $rounds rounds (aria2c has no FTPS)"
  rounds_of "$out/ftps" /full.bin "$shm/www/full.bin" ftps vandu lftp curl
  summary "$out/ftps" "$size_mib" vandu
  stop_vsftpd
fi

if [[ ",$which_rounds," == *",shapes,"* ]]; then
  [[ -x "$shapes" ]] || { echo "build bench-ftp-shapes first: cmake --build $build --target bench-ftp-shapes" >&2; exit 1; }
  make_file full.bin "$size_mib"
  start_vsftpd 0 no
  echo "shapes: ${size_mib} MiB at full speed, $rounds rounds"
  rounds_of "$out/shapes" /full.bin "$shm/www/full.bin" ftp vandu aria2c worker-writer locked-write one-thread
  summary "$out/shapes" "$size_mib" aria2c
  stop_vsftpd
fi
