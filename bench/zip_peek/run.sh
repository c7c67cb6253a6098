#!/usr/bin/env bash
# The archive peek of a capture against nginx on the loopback, for several rounds:
#   listing   zip_contents of a pending capture of an archive of 65,535 entries: the bytes nginx
#             sent and the wall time of the call
#   extract   extract_zip of one 256 MiB deflated entry against `curl` fetching the same byte
#             range into a file, alternating in the same run (target: wall at most 1.3 x curl's;
#             the peak memory the extraction adds to the Core under 16 MiB)
# The Core is vandu-core-harness driven by driver.py; its peak memory is VmHWM after a reset of the
# process's peak (clear_refs 5) just before each extraction, less its resident size then. The
# archives are made once by Python's zipfile and kept in the work folder's cache. Run by hand;
# never part of scripts/test.
#
#   bench/zip_peek/run.sh [--rounds 5] [--build build/default] [--work /tmp] [--entries 65535] [--mib 256]
set -euo pipefail

rounds=5
build="build/default"
work="${TMPDIR:-/tmp}"
entries=65535
mib=256
while [[ $# -gt 0 ]]; do
  case "$1" in
    --rounds) rounds="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    --work) work="$2"; shift 2 ;;
    --entries) entries="$2"; shift 2 ;;
    --mib) mib="$2"; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done

repo="$(cd "$(dirname "$0")/../.." && pwd)"
# shellcheck source=bench/lib/archives.sh
source "$repo/bench/lib/archives.sh"
# shellcheck source=bench/lib/nginx.sh
source "$repo/bench/lib/nginx.sh"
harness="$repo/$build/tools/vandu-core-harness/vandu-core-harness"
[[ -x "$harness" ]] || { echo "build vandu-core-harness first: cmake --build $build --target vandu-core-harness" >&2; exit 1; }
require_tools nginx curl /usr/bin/time /usr/bin/python3

cache="$work/vandu-bench-zip-peek-cache"
mkdir -p "$cache"
many="$cache/entries-$entries.zip"
big="$cache/one-$mib-mib-deflated.zip"
many_entries_zip "$many" "$entries"
if [[ ! -f "$big" ]]; then
  # Text-like content: words drawn from a small vocabulary, so deflate has work to do (about 3:1).
  /usr/bin/python3 - "$big.tmp" "$mib" <<'PY'
import random, sys, zipfile
rng = random.Random(7)
words = [bytes(rng.choice(b"abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randint(2, 9))) for _ in range(4000)]
size = int(sys.argv[2]) << 20
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED, compresslevel=6) as z:
    info = zipfile.ZipInfo("data/big.txt", (2024, 1, 1, 0, 0, 0))
    info.compress_type = zipfile.ZIP_DEFLATED
    with z.open(info, "w", force_zip64=True) as out:
        written = 0
        while written < size:
            line = b" ".join(rng.choices(words, k=64)) + b"\n"
            line = line[: size - written]
            out.write(line)
            written += len(line)
PY
  mv "$big.tmp" "$big"
fi

dir="$(mktemp -d "$work/vandu-bench-zip-peek-XXXXXX")"
nginx_pid=""
trap '[[ -n "$nginx_pid" ]] && kill "$nginx_pid" 2>/dev/null; rm -rf "$dir"' EXIT
mkdir -p "$dir/www"
ln -s "$many" "$dir/www/many.zip"
ln -s "$big" "$dir/www/big.zip"
port=$(free_port)
start_bench_nginx "$dir/nginx" "$port" \
  "log_format sent '\$body_bytes_sent';" \
  "root $dir/www; access_log $dir/nginx/access.log sent;"

# The entry's data range in the big archive, and its bytes' digest.
read -r start end digest < <(/usr/bin/python3 - "$big" <<'PY'
import hashlib, struct, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    info = z.infolist()[0]
    with open(sys.argv[1], "rb") as f:
        f.seek(info.header_offset)
        header = f.read(30)
    name_len, extra_len = struct.unpack("<HH", header[26:30])
    start = info.header_offset + 30 + name_len + extra_len
    h = hashlib.sha256()
    with z.open(info) as data:
        for block in iter(lambda: data.read(1 << 20), b""):
            h.update(block)
    print(start, start + info.compress_size - 1, h.hexdigest())
PY
)

/usr/bin/python3 "$repo/bench/zip_peek/driver.py" --harness "$harness" --work "$dir" --rounds "$rounds" \
  --many "http://127.0.0.1:$port/many.zip" --big "http://127.0.0.1:$port/big.zip" --range "$start-$end" \
  --digest "$digest" --access-log "$dir/nginx/access.log"
