#!/bin/sh
# vandu-invoke end to end: bootstrap answers the version, an unknown name gets the bridge's
# answer, an unbuilt command refuses, and a sound file comes back as count and digest.
set -eu
invoke="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'RIFF' > "$work/done.wav"
out=$(XDG_STATE_HOME="$work/state" "$invoke" --data-dir "$work/D" --download-dir "$work/dl" 2>"$work/err" <<EOT
{"cmd":"bootstrap"}
{"cmd":"Bootstrap"}
{"cmd":"hf_search","args":{"query":"x"}}
{"cmd":"update_settings","args":{"patch":{"sounds":{"customComplete":"$work/done.wav"}}}}
{"cmd":"read_sound_file","args":{"path":"$work/done.wav"}}
EOT
)
line() { printf '%s\n' "$out" | sed -n "$1p"; }
case "$(line 1)" in
  '{"ok":true,"value":{"version":"1.0.9",'*) ;;
  *) echo "unexpected bootstrap reply: $(line 1)"; exit 1 ;;
esac
[ "$(line 2)" = '{"ok":false,"error":"Command Bootstrap not found"}' ] || { echo "unexpected: $(line 2)"; exit 1; }
[ "$(line 3)" = '{"ok":false,"error":"hf_search is not available in this build"}' ] || { echo "unexpected: $(line 3)"; exit 1; }
case "$(line 4)" in
  '{"ok":true,"value":{"general":'*) ;;
  *) echo "unexpected update reply: $(line 4)"; exit 1 ;;
esac
digest=$(sha256sum "$work/done.wav" | cut -d' ' -f1)
[ "$(line 5)" = "{\"ok\":true,\"value\":{\"bytes\":4,\"sha256\":\"$digest\"}}" ] || { echo "unexpected: $(line 5)"; exit 1; }
