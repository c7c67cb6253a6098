#!/bin/bash
# The archive peek's lines on a live archive: a capture of a ZIP made by Python's zipfile and
# served by nginx is listed, and one deflated entry is saved alone, with the bytes the entry holds,
# while the archive itself is never downloaded.
set -euo pipefail
harness="$1"
root="$2"
[ -x /usr/sbin/nginx ] || { echo "skipped: nginx is missing (scripts/setup installs it)"; exit 77; }
source "$(dirname "$0")/harness_session.sh"
source "$root/bench/lib/nginx.sh"
trap 'stop_bench_nginx; cleanup' EXIT

mkdir -p "$work/www"
# Prints the SHA-256 of bundle/data.txt, about 3 MiB of text that deflate shrinks to a part.
digest=$(/usr/bin/python3 - "$work/www/bundle.zip" <<'PY'
import hashlib, random, sys, zipfile
rng = random.Random(7)
words = ["alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel"]
data = " ".join(rng.choice(words) + str(rng.randrange(1000)) for _ in range(400000)).encode()
with zipfile.ZipFile(sys.argv[1], "w") as z:
    z.writestr("bundle/", b"")
    z.writestr("bundle/readme.txt", b"hello\n", zipfile.ZIP_STORED)
    z.writestr("bundle/data.txt", data, zipfile.ZIP_DEFLATED)
print(hashlib.sha256(data).hexdigest())
PY
)
size=$(/usr/bin/python3 -c 'import sys, zipfile; print(zipfile.ZipFile(sys.argv[1]).getinfo("bundle/data.txt").file_size)' \
  "$work/www/bundle.zip")
port=$(free_port)
start_bench_nginx "$work/nginx" "$port" "" "    location / { root $work/www; }"
start_harness

capture=$(ask "add_url http://127.0.0.1:$port/bundle.zip")
cid=$(jq -r .id <<<"$capture")
listed=$(ask "zip_contents $cid")
expect zip_contents "$(jq -r 'map("\(.index) \(.path) \(.size) \(.extractable)") | join(",")' <<<"$listed")" \
  "1 bundle/readme.txt 6 true,2 bundle/data.txt $size true"
expect "zip_contents again" "$(ask "zip_contents $cid")" "$listed"

saved=$(jq -r . <<<"$(ask "extract_zip $cid 2 $work/saved")")
expect "extract_zip path" "$saved" "$work/saved/data.txt"
expect "extract_zip digest" "$(sha256sum "$saved" | cut -d' ' -f1)" "$digest"
expect "extract_zip leaves only the file" "$(ls -A "$work/saved")" "data.txt"
expect "the archive is not downloaded" "$(ls -A "$work/dl" 2>/dev/null || true)" ""
expect "extract_zip of a folder" "$(refused "extract_zip $cid 0 $work/saved")" "zip:unsupported"

echo quit >&3
exec 3>&- 4<&-
wait "$pid" || fail "harness exited with $?"
pid=
