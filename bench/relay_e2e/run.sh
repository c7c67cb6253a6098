#!/usr/bin/env bash
# A relayed download end to end against one without the phone, in the same run: nginx serves a
# file over https to this computer (`/slow/`, limit_rate --pc-rate per connection, one
# connection) and over http to the simulated phone's "mobile" path (`/mobile/`, limit_rate
# --phone-rate per connection); the account service's stand-in signs both in, the simulated phone
# (testing/relay_phone/phone.mjs) pairs and fetches its chunks into an outbox served by
# testing/relay_phone/outbox.mjs, and `vandu-fetch --relay` runs the relay's loop, pairs, downloads
# and reports the phone's share and the time it saved. Then `vandu-fetch` alone fetches the same
# file over the same path. Prints both walls, the ideal (size over the two rates together) and the
# relay's `withoutSecs` against the computer-only wall. Run by hand; never part of scripts/test.
#
#   bench/relay_e2e/run.sh [--build build/default] [--size-mib 256] [--pc-rate 4m] [--phone-rate 8m] [--work /tmp]
set -euo pipefail

build="build/default"
size_mib=256
pc_rate="4m"
phone_rate="8m"
work="${TMPDIR:-/tmp}"
while [[ $# -gt 0 ]]; do
  case "$1" in
    --build) build="$2"; shift 2 ;;
    --size-mib) size_mib="$2"; shift 2 ;;
    --pc-rate) pc_rate="$2"; shift 2 ;;
    --phone-rate) phone_rate="$2"; shift 2 ;;
    --work) work="$2"; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done

repo="$(cd "$(dirname "$0")/../.." && pwd)"
# shellcheck source=bench/lib/nginx.sh
source "$repo/bench/lib/nginx.sh"
require_tools nginx curl openssl node python3 /usr/bin/time
fetch="$(vandu_fetch_program "$repo" "$build")" || exit 1
standin="$repo/$build/tools/account-service-standin/account-service-standin"
[[ -x "$standin" ]] || { echo "build account-service-standin first" >&2; exit 1; }
[[ -d "$repo/testing/relay_phone/node_modules/ws" ]] || { echo "testing/relay_phone needs npm ci" >&2; exit 1; }

dir="$(mktemp -d "$work/vandu-bench-relay-XXXXXX")"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  stop_bench_nginx
  rm -rf "$dir"
}
trap cleanup EXIT
mkdir -p "$dir/www" "$dir/out-relay" "$dir/out-pc" "$dir/nginx" "$dir/tls"

echo "making a ${size_mib} MiB file in $dir" >&2
want_sha="$(random_file "$dir/www/file.bin" "$size_mib")"

port="$(free_port)"
tls_port="$(free_port)"
tls_lines="$(self_signed_tls "$dir/tls" "$tls_port")"
start_bench_nginx "$dir/nginx" "$port" "" "$tls_lines
    root $dir/www;
    location / { }
    location /slow/ { alias $dir/www/; limit_rate $pc_rate; }
    location /mobile/ { alias $dir/www/; limit_rate $phone_rate; }"
url="https://127.0.0.1:$tls_port/slow/file.bin"

# The account service's stand-in: it runs while its standard input stays open.
mkfifo "$dir/standin.in" "$dir/phone.in"
exec 8<>"$dir/standin.in"
"$standin" --email someone@example.test --password bench-password <&8 >"$dir/standin.out" 2>"$dir/standin.err" &
pids+=($!)
for _ in $(seq 200); do [[ "$(wc -l < "$dir/standin.out")" -ge 3 ]] && break; sleep 0.05; done
service="$(awk '$1 == "endpoint" {print $2}' "$dir/standin.out")"
key="$(awk '$1 == "key" {print $2}' "$dir/standin.out")"
service_ca="$(awk '$1 == "ca" {print $2}' "$dir/standin.out")"
[[ -n "$service" && -n "$key" ]] || { echo "the account stand-in did not start" >&2; cat "$dir/standin.err" >&2; exit 1; }

# The phone's storage, as the outbox server reads it, and the phone app.
package="app.bench.relay"
outbox="$dir/phone/pixel/Internal/Android/data/$package/files/relay-outbox"
mkdir -p "$outbox"
echo '{"name":"Bench phone"}' > "$dir/phone/pixel/device.json"
echo '{"deviceId":"phone-bench"}' > "$outbox/vandu-relay.json"
outbox_port="$(free_port)"
node "$repo/testing/relay_phone/outbox.mjs" --port "$outbox_port" --root "$dir/phone/pixel" >"$dir/outbox.out" 2>&1 &
pids+=($!)
exec 7<>"$dir/phone.in"
node "$repo/testing/relay_phone/phone.mjs" --service "$service" --key "$key" --ca "$service_ca" \
  --email someone@example.test --password bench-password --device-id phone-bench --outbox "$outbox" \
  --status-ms 1000 --route "https://127.0.0.1:$tls_port/slow/=http://127.0.0.1:$port/mobile/" \
  <&7 >"$dir/phone.out" 2>"$dir/phone.err" &
pids+=($!)
for _ in $(seq 200); do grep -q '"event":"joined"' "$dir/phone.out" && break; sleep 0.05; done
grep -q '"event":"joined"' "$dir/phone.out" || { echo "the phone did not join" >&2; cat "$dir/phone.err" >&2; exit 1; }

elapsed() { python3 -c "import sys; print(round(float(sys.argv[2]) - float(sys.argv[1]), 2))" "$1" "$2"; }
now() { date +%s.%N; }

echo bench-password >"$dir/password"

# The relayed run: the phone's code is approved on the phone as soon as it shows one.
echo "relayed: this computer over /slow/ ($pc_rate/s), the phone over /mobile/ ($phone_rate/s)" >&2
started="$(now)"
"$fetch" -q --proxy none -c 1 -d "$dir/out-relay" --ca-file "$dir/tls/cert.pem" --relay --relay-service "$service" \
  --relay-key "$key" --relay-ca-file "$service_ca" --email someone@example.test --password-file "$dir/password" \
  --relay-outbox "http://127.0.0.1:$outbox_port" --relay-package "$package" --approve-pairing "$url" \
  >/dev/null 2>"$dir/relay.err" &
relay_pid=$!
pids+=($relay_pid)
for _ in $(seq 600); do grep -q '"event":"code"' "$dir/phone.out" && break; sleep 0.1; done
echo approve >&7
wait "$relay_pid" || { echo "the relayed run failed" >&2; cat "$dir/relay.err" >&2; exit 1; }
relay_wall="$(elapsed "$started" "$(now)")"
relay_sha="$(sha256sum "$dir/out-relay/file.bin" | cut -d' ' -f1)"

echo "this computer alone over /slow/" >&2
read -r pc_wall _ _ < <(measure_process "$dir" "$fetch" -q --proxy none -c 1 -d "$dir/out-pc" --ca-file "$dir/tls/cert.pem" "$url")
pc_sha="$(sha256sum "$dir/out-pc/file.bin" | cut -d' ' -f1)"

grep -E '^(relay: |done: |time saved: )' "$dir/relay.err" || true
without="$(sed -n 's/^time saved: \([0-9.]*\) s without.*/\1/p' "$dir/relay.err")"
with="$(sed -n 's/^time saved: .* without the phone, \([0-9.]*\) s with it.*/\1/p' "$dir/relay.err")"
python3 - "$size_mib" "$pc_rate" "$phone_rate" "$relay_wall" "$pc_wall" "${without:-nan}" "${with:-nan}" \
  "$([[ $relay_sha == "$want_sha" ]] && echo ok || echo WRONG)" "$([[ $pc_sha == "$want_sha" ]] && echo ok || echo WRONG)" <<'PY'
import sys
size, pc_rate, phone_rate, relay_wall, pc_wall, without, with_secs, relay_ok, pc_ok = sys.argv[1:]
def rate(text):
    units = {"k": 1024, "m": 1024 ** 2, "g": 1024 ** 3}
    return float(text[:-1]) * units[text[-1].lower()] if text[-1].lower() in units else float(text)
size_b = float(size) * 1024 * 1024
ideal = size_b / (rate(pc_rate) + rate(phone_rate))
relay_wall, pc_wall, without, with_secs = float(relay_wall), float(pc_wall), float(without), float(with_secs)
print(f"relayed {relay_wall:.2f} s with sign-in and pairing, {with_secs:.2f} s the download itself (digest {relay_ok}); "
      f"this computer alone {pc_wall:.2f} s (digest {pc_ok})")
print(f"ideal with both paths {ideal:.2f} s: the relayed download {with_secs / ideal:.2f} x the ideal, "
      f"{with_secs / pc_wall:.2f} x the computer alone")
print(f"the relay's withoutSecs {without:.2f} s: {without / pc_wall:.2f} x the computer-alone wall")
PY
