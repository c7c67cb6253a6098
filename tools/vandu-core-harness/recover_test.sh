#!/bin/sh
# recover_database: 8 KiB of noise in the middle of the database, and a database cut to half its
# length. A start without the flag names the damaged file and the flag; a start with it keeps the
# damaged file byte for byte, says so, and lists the downloads whose rows could be read.
set -eu
harness="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
run() { XDG_STATE_HOME="$work/state" "$harness" --data-dir "$work/D" --download-dir "$work/dl" "$@" 2>"$work/err"; }

for damage in noise cut; do
  rm -rf "$work/D"
  # 200 downloads, a few to a page (their descriptions are long).
  items=$(python3 -c '
import json
print(json.dumps({"downloads": [{"url": "https://h.example/f%03d.bin" % n, "description": "x" * 900} for n in range(200)],
                  "mode": {"type": "later"}}))')
  printf 'add_items %s\nquit\n' "$items" | run >"$work/out"
  grep -q '^{"reply":"add_items","ok":true' "$work/out" || { echo "$damage: items not added: $(head -c 300 "$work/out")"; exit 1; }
  db="$work/D/nuvex.db"
  python3 - "$db" "$damage" <<'PY'
import random, sys
path, damage = sys.argv[1], sys.argv[2]
data = bytearray(open(path, "rb").read())
if damage == "noise":
    rng = random.Random(20261219)
    middle = len(data) // 2
    data[middle:middle + 8192] = bytes(rng.randrange(256) for _ in range(8192))
else:
    del data[len(data) // 2:]
open(path, "wb").write(bytes(data))
PY
  before=$(sha256sum "$db" | cut -d' ' -f1)

  if printf 'bootstrap\nquit\n' | run >"$work/out"; then
    started_whole=yes
  else
    started_whole=no
    grep -q "the database $db is damaged" "$work/err" || { echo "$damage: the refusal does not name the file: $(cat "$work/err")"; exit 1; }
    grep -q -- "--recover-database" "$work/err" || { echo "$damage: the refusal does not name the way out: $(cat "$work/err")"; exit 1; }
  fi
  [ "$damage" = noise ] || [ "$started_whole" = no ] || { echo "a cut database started without a word"; exit 1; }

  printf 'bootstrap\nquit\n' | run --recover-database >"$work/out" || { echo "$damage: no start after the recovery: $(cat "$work/err")"; exit 1; }
  kept=$(ls "$work/D" | grep -E '^nuvex\.db\.damaged-[0-9-]+$' || true)
  [ -n "$kept" ] || { echo "$damage: no damaged file kept: $(ls "$work/D")"; exit 1; }
  [ "$(sha256sum "$work/D/$kept" | cut -d' ' -f1)" = "$before" ] || { echo "$damage: the kept file changed"; exit 1; }
  grep -q '^{"recovered":"The damaged database was kept as ' "$work/out" || { echo "$damage: no recovery report: $(head -c 300 "$work/out")"; exit 1; }
  listed=$(grep '^{"reply":"bootstrap","ok":true' "$work/out" | grep -o '"url":"https://h.example/f[0-9]*\.bin"' | sort -u | wc -l)
  [ "$listed" -ge 50 ] || { echo "$damage: only $listed downloads listed after the recovery"; exit 1; }
  [ "$damage" = noise ] || [ "$listed" -lt 200 ] || { echo "cut: all 200 listed from half a file"; exit 1; }
done
