# Sourced by the harness's test scripts: one vandu-core-harness run in a temporary folder, talked
# to through two named pipes. Needs `harness` (the program) set first; gives `work` (the folder,
# removed at exit with the run ended), and:
#   start_harness [ENV=VALUE...]  starts the run on $work/D, downloads to $work/dl, stderr in $work/err
#   reply LINE     sends the command line and prints its reply line (events before it are skipped;
#                  bounded by $reply_seconds, 120 unless set)
#   ask LINE       the result of a successful reply
#   refused LINE   the error text of a refused reply
#   expect WHAT GOT WANTED, fail TEXT
work=$(mktemp -d)
pid=
reply_seconds=${reply_seconds:-120}
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { { echo "$*"; echo "--- stderr:"; tail -20 "$work/err" 2>/dev/null || true; } >&2; exit 1; }

start_harness() {
  mkfifo "$work/in" "$work/out"
  env XDG_STATE_HOME="$work/state" "$@" "$harness" --data-dir "$work/D" --download-dir "$work/dl" \
    <"$work/in" >"$work/out" 2>"$work/err" &
  pid=$!
  exec 3>"$work/in" 4<"$work/out"
}

reply() {
  local cmd=${1%% *}
  echo "$1" >&3
  local line
  while IFS= read -r -t "$reply_seconds" line <&4; do
    case "$line" in '{"reply":"'"$cmd"'"'*) echo "$line"; return 0 ;; esac
  done
  fail "no reply to $1"
}
ask() {
  local line
  line=$(reply "$1")
  [ "$(jq -r .ok <<<"$line")" = true ] || fail "$1 failed: $line"
  jq -c .result <<<"$line"
}
refused() {
  local line
  line=$(reply "$1")
  [ "$(jq -r .ok <<<"$line")" = false ] || fail "$1 was not refused: $line"
  jq -r .error <<<"$line"
}
expect() { [ "$2" = "$3" ] || fail "$1: expected $3, got $2"; }
