#!/bin/bash
# The desktop program's cost while it sits open, beside uGet (Debian's GTK download manager):
# each program under its own X server (Xvfb -displayfd) and session bus, in a temporary home,
# with its default settings; the CPU of all its processes over the measured window and their
# resident (RSS) and proportional (PSS) memory summed at its end (bench/idle/measure.py).
# Scenarios: `empty` (nothing in the list), `items` (10,000 downloads that wait), `downloads` (20
# downloads from nginx on loopback, each connection throttled to 500 KiB/s).
# `bare` (in `--programs`) is one WebKitGTK window with a still page (bench-idle-bare-view): what
# any WebKitGTK program costs here, the floor of Vandu's figures; it has no downloads of its own.
# Installs uGet with apt-get when it is missing (`--no-uget` leaves it out); needs Xvfb, nginx,
# node, xdotool (the downloads are started in Vandu's window) and ss.
# Usage: bench/idle/run.sh [--build build/default] [--seconds 60] [--warmup 20]
#          [--scenarios "empty items downloads"] [--programs "vandu uget"] [--compositing off|on]
#          [--items 10000] [--downloads 20] [--rate 500k] [--shots DIR] [--keep DIR] [--vandu PROGRAM]
#          [--pages DIR]
# `--vandu PROGRAM` measures that program instead of the build's (a copy kept for a comparison).
# `--pages DIR` gives Vandu's window the pages built in DIR (a test build's `--pages`), not those
# compiled in: a change of the pages measured without building the program again.
# `--shots DIR` keeps a screenshot of each display at the end of its window (ffmpeg's x11grab).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
source "$root/bench/lib/nginx.sh"
build=build/default
seconds=60
warmup=20
scenarios="empty items downloads"
programs="vandu uget"
compositing=off
items=10000
downloads=20
rate=500k
keep=""
shots=""
vandu=""
pages=()
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --vandu) vandu=$(realpath "$2"); shift 2 ;;
    --pages) pages=(--pages "$(realpath "$2")"); shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --warmup) warmup=$2; shift 2 ;;
    --scenarios) scenarios=$2; shift 2 ;;
    --programs) programs=$2; shift 2 ;;
    --compositing) compositing=$2; shift 2 ;;
    --items) items=$2; shift 2 ;;
    --downloads) downloads=$2; shift 2 ;;
    --rate) rate=$2; shift 2 ;;
    --no-uget) programs=${programs//uget/}; shift ;;
    --keep) keep=$2; shift 2 ;;
    --shots) shots=$(realpath -m "$2"); mkdir -p "$shots"; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
build=$(cd "$root" && realpath "$build")
vandu=${vandu:-$build/app/program/vandu}
bare=$build/bench/idle/bench-idle-bare-view
[[ -x "$vandu" ]] || { echo "build the program first: cmake --build $build --target vandu" >&2; exit 1; }
if [[ " $programs " == *" bare "* && ! -x "$bare" ]]; then
  echo "build the bare view first: cmake --build $build --target bench-idle-bare-view" >&2
  exit 1
fi
require_tools Xvfb dbus-run-session nginx node python3 curl ss xdotool
[[ -n "$shots" ]] && require_tools ffmpeg
if [[ " $programs " == *" uget "* ]] && ! command -v uget-gtk >/dev/null; then
  echo "installing uget (apt-get install -y uget)" >&2
  apt-get install -y uget >/dev/null
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/vandu-idle-XXXXXX")
pids=()
# What a session bus started for a program and left behind (the accessibility bus that WebKit asks
# for outlives its session): every process whose command line names the folder, and the launcher
# above it.
leftovers() {
  local folder="$1" cmd
  for proc in /proc/[0-9]*; do
    cmd=$( { tr '\0' ' ' <"$proc/cmdline"; } 2>/dev/null) || continue
    [[ "$cmd" == *"$folder"* ]] || continue
    echo "${proc#/proc/}"
    local parent
    parent=$(awk '/^PPid:/ {print $2}' "$proc/status" 2>/dev/null)
    [[ "$(cat "/proc/$parent/comm" 2>/dev/null)" == at-spi-bus-laun* ]] && echo "$parent"
  done
}
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  for p in $(leftovers "$work"); do kill "$p" 2>/dev/null || true; done
  [[ -n "$keep" ]] && { mkdir -p "$keep"; cp -r "$work"/. "$keep"/ 2>/dev/null || true; }
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# The files the downloads fetch: each one large enough to last the measured window at the rate.
port=$(free_port)
mkdir -p "$work/www"
file_mib=$(( (seconds + warmup + 30) * 512 / 1024 + 1 ))
for i in $(seq -w 1 "$downloads"); do
  truncate -s "${file_mib}M" "$work/www/f$(printf "%0${#downloads}d" "$((10#$i))").bin"
done
start_bench_nginx "$work/nginx" "$port" "" "root $work/www; limit_rate $rate;"
pids+=("$nginx_pid")
base="http://127.0.0.1:$port"

# The folders of a home of its own for one run; `home_env` gives its variables.
fresh_home() {
  local dir="$1"
  mkdir -p "$dir/home/Downloads" "$dir/data" "$dir/state" "$dir/config" "$dir/cache" "$dir/runtime" "$dir/nuvex"
  chmod 700 "$dir/runtime"
}
home_env() {
  local dir="$1"
  echo HOME="$dir/home" XDG_DATA_HOME="$dir/data" XDG_STATE_HOME="$dir/state" XDG_CONFIG_HOME="$dir/config" \
    XDG_CACHE_HOME="$dir/cache" XDG_RUNTIME_DIR="$dir/runtime" XDG_DOWNLOAD_DIR="$dir/home/Downloads" \
    NUVEX_DATA_DIR="$dir/nuvex"
}

# Vandu's data folder filled over its test bridge (no window): the guide done, the downloads added.
seed_vandu() {
  local dir="$1"; shift
  env $(home_env "$dir") "$vandu" --test-bridge=127.0.0.1:0 >"$dir/seed.out" 2>"$dir/seed.err" &
  local seeder=$!
  for _ in $(seq 300); do grep -qs '^test-bridge ' "$dir/seed.out" && break; sleep 0.1; done
  local url token
  read -r _ url _ token <"$dir/seed.out"
  node --experimental-websocket "$here/seed.mjs" "$url" "$token" "$@" >&2
  kill -TERM "$seeder"
  wait "$seeder" || true
}

# uGet's category with downloads in it, written where uGet keeps it.
uget_seed() {
  local dir="$1" count="$2" from="$3" state="$4" limit="$5"
  mkdir -p "$dir/config/uGet/category"
  python3 "$here/uget_category.py" "$count" "$from" "$dir/home/Downloads" "$state" "$limit" \
    >"$dir/config/uGet/category/0000.json"
}

# Runs "$@" under a new X server and session bus; sets run_pid to the session's process.
start_on_own_display() {
  local dir="$1"; shift
  mkfifo "$dir/display"
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/xvfb.log" &
  local xvfb=$!
  pids+=("$xvfb")
  local shown_display
  read -r shown_display <"$dir/display"
  env $(home_env "$dir") DISPLAY=":$shown_display" GDK_BACKEND=x11 NO_AT_BRIDGE=1 $display_env \
    dbus-run-session -- "$@" >"$dir/program.out" 2>"$dir/program.err" &
  run_pid=$!
  pids+=("$run_pid")
  xvfb_pid=$xvfb
  display=$shown_display
}

# The program's own process under the session (the bus daemon is not counted): the child that
# runs the program file.
program_pid() {
  local session="$1" file
  file=$(realpath "$(command -v "$2")")
  for _ in $(seq 200); do
    for p in $(pgrep -P "$session" || true); do
      [[ "$(readlink "/proc/$p/exe" 2>/dev/null)" == "$file" ]] && { echo "$p"; return 0; }
    done
    sleep 0.1
  done
  echo "the program $file did not start" >&2
  return 1
}

display_env="WEBKIT_DISABLE_DMABUF_RENDERER=1"
[[ "$compositing" == off ]] && display_env="$display_env WEBKIT_DISABLE_COMPOSITING_MODE=1"

echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg), compositing $compositing, ${seconds}s after ${warmup}s"
for scenario in $scenarios; do
  for program in $programs; do
    dir="$work/$program-$scenario"
    fresh_home "$dir"
    case "$program/$scenario" in
      vandu/empty) seed_vandu "$dir" ;;
      vandu/items) seed_vandu "$dir" --later "$items" "http://127.0.0.1:1" ;;
      # One connection each, as uGet's default: each download at the rate. Added waiting; started
      # in the window (all selected, Start) once it is up.
      vandu/downloads) seed_vandu "$dir" --settings '{"downloads":{"defaultConnections":1}}' --later "$downloads" "$base" ;;
      uget/empty) ;;
      uget/items) uget_seed "$dir" "$items" "http://127.0.0.1:1" paused 3 ;;
      uget/downloads) uget_seed "$dir" "$downloads" "$base" queued "$downloads" ;;
      bare/*) ;;
    esac
    case "$program" in
      vandu) start_on_own_display "$dir" "$vandu" "${pages[@]}"; name=$vandu ;;
      uget) start_on_own_display "$dir" uget-gtk; name=uget-gtk ;;
      bare) start_on_own_display "$dir" "$bare"; name=$bare ;;
    esac
    pid=$(program_pid "$run_pid" "$name")
    if [[ "$program/$scenario" == vandu/downloads ]]; then
      sleep $((warmup / 2))
      # The focus on the list's title, every row (Ctrl+A), the toolbar's Start and the pointer off
      # the window; the rows stay selected, the details pane open on the last, as a user who
      # started them sees them.
      DISPLAY=":$display" xdotool mousemove 300 79 click 1 key ctrl+a mousemove 371 32 click 1 mousemove 1910 1070
      sleep $((warmup - warmup / 2))
    else
      sleep "$warmup"
    fi
    line=$(python3 "$here/measure.py" "$pid" "$seconds" "$program/$scenario")
    [[ -n "$shots" ]] && ffmpeg -loglevel error -y -f x11grab -video_size 1920x1080 -i ":$display" -frames:v 1 \
      "$shots/$program-$scenario-$compositing.png"
    # The downloads under way at the end: connections to nginx.
    connections=$(ss -Htn state established "( dport = :$port )" | wc -l)
    echo "$line connections=$connections"
    kill -TERM "$pid" 2>/dev/null || true
    wait "$run_pid" 2>/dev/null || true
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    for p in $(leftovers "$dir/"); do kill "$p" 2>/dev/null || true; done
  done
done
