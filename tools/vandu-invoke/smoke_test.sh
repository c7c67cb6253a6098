#!/bin/sh
# vandu-invoke end to end: bootstrap answers the version, an unknown name gets the bridge's
# answer, the relay refuses an unknown sub-command and answers its snapshot, a sound file comes back as count and digest, a three-line
# text list imports its two links and exports them, the main queue cannot be deleted, and the
# update state refuses a channel name in the wrong case and answers its defaults.
set -eu
invoke="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'RIFF' > "$work/done.wav"
printf 'https://example.test/a.zip\nsome words\nmagnet:?xt=urn:btih:0123456789abcdef0123456789abcdef01234567\n' > "$work/list.txt"
out=$(XDG_STATE_HOME="$work/state" "$invoke" --data-dir "$work/D" --download-dir "$work/dl" 2>"$work/err" <<EOT
{"cmd":"bootstrap"}
{"cmd":"Bootstrap"}
{"cmd":"relay_command","args":{"command":"Pause"}}
{"cmd":"update_settings","args":{"patch":{"sounds":{"customComplete":"$work/done.wav"}}}}
{"cmd":"read_sound_file","args":{"path":"$work/done.wav"}}
{"cmd":"import_list","args":{"path":"$work/list.txt"}}
{"cmd":"export_list","args":{"path":"$work/list.json"}}
{"cmd":"delete_queue","args":{"id":"main"}}
{"cmd":"set_update_config","args":{"channel":"Stable"}}
{"cmd":"update_config"}
{"cmd":"relay_snapshot"}
EOT
)
line() { printf '%s\n' "$out" | sed -n "$1p"; }
case "$(line 1)" in
  '{"ok":true,"value":{"version":"1.0.9",'*) ;;
  *) echo "unexpected bootstrap reply: $(line 1)"; exit 1 ;;
esac
[ "$(line 2)" = '{"ok":false,"error":"Command Bootstrap not found"}' ] || { echo "unexpected: $(line 2)"; exit 1; }
[ "$(line 3)" = '{"ok":false,"error":"Unknown Relay command"}' ] || { echo "unexpected: $(line 3)"; exit 1; }
case "$(line 4)" in
  '{"ok":true,"value":{"general":'*) ;;
  *) echo "unexpected update reply: $(line 4)"; exit 1 ;;
esac
digest=$(sha256sum "$work/done.wav" | cut -d' ' -f1)
[ "$(line 5)" = "{\"ok\":true,\"value\":{\"bytes\":4,\"sha256\":\"$digest\"}}" ] || { echo "unexpected: $(line 5)"; exit 1; }
[ "$(line 6)" = '{"ok":true,"value":2}' ] || { echo "unexpected import reply: $(line 6)"; exit 1; }
[ "$(line 7)" = '{"ok":true,"value":null}' ] || { echo "unexpected export reply: $(line 7)"; exit 1; }
[ "$(grep -c '"url"' "$work/list.json")" = 2 ] || { echo "the export does not hold the two downloads"; cat "$work/list.json"; exit 1; }
[ "$(line 8)" = '{"ok":false,"error":"The main queue cannot be deleted"}' ] || { echo "unexpected: $(line 8)"; exit 1; }
[ "$(line 9)" = '{"ok":false,"error":"Unknown update channel"}' ] || { echo "unexpected: $(line 9)"; exit 1; }
[ "$(line 10)" = '{"ok":true,"value":{"canInstall":false,"channel":"stable","current":"1.0.9","devFeed":"","history":[],"lastError":null,"stableFeed":""}}' ] || { echo "unexpected: $(line 10)"; exit 1; }
case "$(line 11)" in
  '{"ok":true,"value":{"source":"native",'*'"link":"disconnected","enabled":false,'*'"account":{"signedIn":false,"email":null}'*) ;;
  *) echo "unexpected relay snapshot: $(line 11)"; exit 1 ;;
esac
[ ! -e "$work/D/updates.json" ] || { echo "a refused change wrote updates.json"; exit 1; }
