#!/usr/bin/env bash
# vandu-zip end to end on an archive made by Python's zipfile: the listing of the file and of its
# URL on nginx (with the reads it took), then an unpack beside the file, an executable kept
# executable; a file that is no archive fails with the reader's message.
set -euo pipefail
zip_tool="$1"
root="$2"
work=$(mktemp -d)
nginx_pid=""
trap '[[ -n "$nginx_pid" ]] && kill "$nginx_pid" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT

/usr/bin/python3 - "$work/made.zip" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("docs/read me.txt", "hello\n" * 100)
    run = zipfile.ZipInfo("bin/run", (2024, 1, 2, 3, 4, 6))
    run.create_system = 3
    run.external_attr = 0o100755 << 16
    z.writestr(run, "#!/bin/sh\necho ran\n")
    z.writestr("caf\u00e9.txt", "")
PY
expected=$'0\t600\tdocs/read me.txt\n1\t19\tbin/run\n2\t0\tcaf\u00e9.txt'
listed=$("$zip_tool" list "$work/made.zip")
[[ "$listed" == "$expected" ]] || { echo "unexpected listing:"; printf '%s\n' "$listed"; exit 1; }

. "$root/bench/lib/nginx.sh"
port=$(free_port)
start_bench_nginx "$work/nginx" "$port" "" "    location / { root $work; }"
remote=$("$zip_tool" list "http://127.0.0.1:$port/made.zip" 2>"$work/err")
[[ "$remote" == "$expected" ]] || { echo "unexpected remote listing:"; printf '%s\n' "$remote"; exit 1; }
size=$(stat -c %s "$work/made.zip")
grep -qx "$size bytes of $size in 1 ranged reads" "$work/err" || { echo "unexpected read count:"; cat "$work/err"; exit 1; }

folder=$("$zip_tool" unpack "$work/made.zip")
[[ "$folder" == "$work/made" ]] || { echo "unexpected folder: $folder"; exit 1; }
[[ "$(cat "$folder/docs/read me.txt" | wc -l)" == 100 ]] || { echo "docs/read me.txt differs"; exit 1; }
[[ "$("$folder/bin/run")" == "ran" ]] || { echo "bin/run is not executable"; exit 1; }
[[ "$("$zip_tool" unpack "$work/made.zip")" == "$work/made (2)" ]] || { echo "the second unpack did not number its folder"; exit 1; }

printf 'no archive here\n' > "$work/plain.zip"
if "$zip_tool" list "$work/plain.zip" 2>"$work/err"; then echo "a plain file was listed"; exit 1; fi
grep -qx "vandu-zip: invalid Zip archive: no end of central directory record" "$work/err" || { cat "$work/err"; exit 1; }
echo "vandu-zip smoke test passed"
