# The harness scripts' shared words, sourced after `work` (the scratch folder) is set: `fail`, and
# `reply`, `ask` and `expect` over the harness's command line on descriptors 3 (in) and 4 (out).
# REPLY_BOUND is how many seconds a reply may take (default 20).

fail() { { echo "$*"; echo "--- stderr:"; tail -30 "$work/err" 2>/dev/null || true; } >&2; exit 1; }

# Sends the command line $1 and prints its reply line (events before it are skipped).
reply() {
  local cmd=${1%% *}
  echo "$1" >&3
  local line
  while IFS= read -r -t "${REPLY_BOUND:-20}" line <&4; do
    case "$line" in '{"reply":"'"$cmd"'"'*) echo "$line"; return 0 ;; esac
  done
  fail "no reply to $1"
}

# The result of a successful reply.
ask() {
  local line
  line=$(reply "$1")
  [ "$(jq -r .ok <<<"$line")" = true ] || fail "$1 failed: $line"
  jq -c .result <<<"$line"
}

expect() { [ "$2" = "$3" ] || fail "$1: expected $3, got $2"; }
