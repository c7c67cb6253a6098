# Shared by the archive benchmarks: test archives made once and kept in a cache folder.
# Source it; it defines functions only.

# many_entries_zip PATH COUNT: unless PATH exists, a stored ZIP of COUNT empty files in folders of
# a thousand ("folder-000/entry-000000.txt", ...), written beside it and moved into place.
many_entries_zip() {
  [[ -f "$1" ]] && return 0
  /usr/bin/python3 - "$1.tmp" "$2" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_STORED) as z:
    for i in range(int(sys.argv[2])):
        z.writestr(zipfile.ZipInfo(f"folder-{i // 1000:03}/entry-{i:06}.txt", (2024, 1, 1, 0, 0, 0)), b"")
PY
  mv "$1.tmp" "$1"
}
