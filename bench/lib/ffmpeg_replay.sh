# Shared by the media benchmarks that set a job against ffmpeg alone. Source it after setting
# `cache` (the work folder) and `ffmpeg_path`; it defines functions only.

# measure NAME COMMAND...: runs the command under GNU time and prints "NAME wall cpu maxrss_kib";
# its output is left in $cache/out.txt. A failure ends the benchmark, except for a NAME beginning
# with "cancel" (a run that is meant to fail).
measure() {
  local name="$1"; shift
  /usr/bin/time -o "$cache/time.txt" -f '%e %U %S %M' "$@" >"$cache/out.txt" 2>"$cache/stderr.txt" || {
    [[ "$name" == cancel* ]] || { echo "$name failed:" >&2; cat "$cache/stderr.txt" "$cache/out.txt" >&2; exit 1; }
  }
  read -r wall user sys rss < <(tail -n 1 "$cache/time.txt")
  printf '%s %s %s %s\n' "$name" "$wall" "$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.2f", u + s }')" "$rss"
}

# replay LISTS: runs each argument list a job printed ({"args":[...]} lines of the file) in order
# with ffmpeg alone. Exported, so that `measure ffmpeg bash -c 'replay "$0"' FILE` can time it.
replay() {
  local lists="$1"
  while IFS= read -r line; do
    mapfile -d '' -t args < <(jq -j '.args[] | (., "\u0000")' <<<"$line")
    "$ffmpeg_path" "${args[@]}" >/dev/null
  done < <(grep '^{"args"' "$lists")
}
export -f replay
export ffmpeg_path
