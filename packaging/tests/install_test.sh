#!/bin/bash
# The installed layout: `cmake --install` of the build folder into a temporary prefix, then the
# installed program run there on its test bridge, without --pages. It serves the installed pages,
# names the installed extension folder and the installed host beside it, and the installed host
# answers --version. With `deb` as second argument: `cpack -G DEB` makes the package, which
# `dpkg-deb --info` reads and lintian accepts (no errors; its warnings are printed). With `desktop`:
# the installed desktop program is not running, under Xvfb and a session bus of its own; a browser's
# `download` message to the installed host starts it, and its capture window appears.
# Usage: install_test.sh <build folder> [deb|desktop]
set -euo pipefail
build=$(realpath "$1")
mode=${2:-install}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
bridge_pid=""
xvfb_pid=""
cleanup() {
  [ -n "$bridge_pid" ] && kill "$bridge_pid" 2>/dev/null && wait "$bridge_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

if [ "$mode" = deb ]; then
  command -v dpkg-deb >/dev/null || { echo "SKIP: needs dpkg-deb"; exit 77; }
  command -v lintian >/dev/null || { echo "SKIP: needs lintian (scripts/packages.txt)"; exit 77; }
  (cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1) ||
    fail "cpack failed: $(cat "$work/cpack.log")"
  deb=$(ls "$work"/out/vandu_*.deb)
  dpkg-deb --info "$deb" >"$work/info" || fail "dpkg-deb --info refused the package"
  grep -q '^ Package: vandu$' "$work/info" || fail "no package name: $(cat "$work/info")"
  grep -q '^ Depends: .*libgtk-3-0' "$work/info" || fail "the dependencies lack GTK: $(cat "$work/info")"
  dpkg-deb --contents "$deb" >"$work/contents"
  for path in ./usr/bin/vandu ./usr/bin/vandu-native-host ./usr/share/vandu/extension/chromium/manifest.json \
    ./usr/share/applications/io.quorvale.vandu.desktop ./usr/share/metainfo/io.quorvale.vandu.metainfo.xml \
    ./usr/share/icons/hicolor/256x256/apps/io.quorvale.vandu.png ./usr/share/vandu/pages/index.html; do
    grep -q " $path\$" "$work/contents" || fail "the package lacks $path"
  done
  # lintian exits 1 on errors, 2 on its own failure; warnings are listed, not fatal.
  status=0
  lintian --tag-display-limit 0 "$deb" >"$work/lintian" 2>&1 || status=$?
  cat "$work/lintian"
  [ "$status" -eq 0 ] || fail "lintian found errors (exit $status)"
  grep -q '^E: ' "$work/lintian" && fail "lintian found errors"
  echo "ok: $(basename "$deb")"
  exit 0
fi

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || fail "cmake --install failed: $(cat "$work/install.log")"
for path in bin/vandu bin/vandu-native-host share/vandu/pages/index.html share/vandu/extension/chromium/manifest.json \
  share/vandu/extension/firefox/manifest.json share/applications/io.quorvale.vandu.desktop \
  share/metainfo/io.quorvale.vandu.metainfo.xml share/icons/hicolor/48x48/apps/io.quorvale.vandu.png; do
  [ -e "$prefix/$path" ] || fail "the installed layout lacks $path"
done
"$prefix/bin/vandu-native-host" --version | grep -q '1.0.9' || fail "the installed host gave no version"

if [ "$mode" = desktop ]; then
  for tool in Xvfb dbus-run-session xwininfo node; do
    command -v "$tool" >/dev/null || { echo "SKIP: needs $tool"; exit 77; }
  done
  id=$(sed -n 's/^VANDU_CHROME_EXTENSION_ID:STRING=//p' "$build/CMakeCache.txt")
  [ -n "$id" ] || fail "no VANDU_CHROME_EXTENSION_ID in $build/CMakeCache.txt"
  # shellcheck source=testing/gui/xvfb.sh
  . "$here/../../testing/gui/xvfb.sh"
  start_xvfb "$work" 1280x800x24 || fail "no X server started"
  echo "$display" > "$work/display"
  mkdir -p "$work/home/.config/chromium"
  # The browser's part: the host started with the extension's origin and a download it takes over.
  # Nothing runs yet, so the host starts the program beside it, which opens its capture window.
  # Software rendering without compositing, as the GUI tests run WebKit under Xvfb.
  env -i PATH=/usr/bin:/bin HOME="$work/home" NUVEX_DATA_DIR="$work/data" DISPLAY=":$(cat "$work/display")" \
    GDK_BACKEND=x11 LIBGL_ALWAYS_SOFTWARE=1 WEBKIT_DISABLE_DMABUF_RENDERER=1 \
    WEBKIT_DISABLE_COMPOSITING_MODE=1 NO_AT_BRIDGE=1 \
    dbus-run-session -- bash -c '
      set -euo pipefail
      prefix=$1 id=$2 here=$3 work=$4
      fail() { echo "FAIL: $*" >&2; exit 1; }
      stop_program() {
        pid=$(jq -r .pid "$NUVEX_DATA_DIR/ipc.json" 2>/dev/null || true)
        [ -n "$pid" ] && [ "$pid" != null ] || return 0
        kill "$pid" 2>/dev/null || return 0
        for _ in $(seq 600); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.1; done
        kill -9 "$pid" 2>/dev/null || true
      }
      trap stop_program EXIT
      node "$here/host_call.mjs" "$prefix/bin/vandu-native-host" "chrome-extension://$id/" \
        "{\"id\":1,\"type\":\"download\",\"url\":\"http://127.0.0.1:9/report.pdf\",\"filename\":\"report.pdf\"}" \
        >"$work/replies" || fail "the host gave no reply: $(cat "$work/replies")"
      [ "$(jq -c "{id, ok, accepted}" "$work/replies")" = "{\"id\":1,\"ok\":true,\"accepted\":true}" ] ||
        fail "the download was not taken: $(cat "$work/replies")"
      [ -s "$NUVEX_DATA_DIR/ipc.json" ] || fail "the host started no program (no ipc.json)"
      # The capture window ("Download File") exists and is mapped.
      shown=""
      for _ in $(seq 600); do
        window=$(xwininfo -root -tree 2>/dev/null | awk "/\"Download File\": \\(\"vandu\"/ {print \$1; exit}")
        if [ -n "$window" ] && xwininfo -id "$window" 2>/dev/null | grep -q "Map State: IsViewable"; then shown=yes; break; fi
        sleep 0.1
      done
      [ -n "$shown" ] || fail "no capture window appeared: $(xwininfo -root -tree 2>&1 | grep -i vandu || true)"
    ' desktop-test "$prefix" "$id" "$here" "$work" || fail "the desktop road failed"
  echo "ok: the installed host started the program and its capture window appeared"
  exit 0
fi

# The installed program, by itself: a home and data folder of the test's own, no --pages.
mkdir -p "$work/home/.config/chromium"
env -i PATH=/usr/bin:/bin HOME="$work/home" NUVEX_DATA_DIR="$work/data" \
  "$prefix/bin/vandu" --test-bridge=127.0.0.1:0 >"$work/bridge.out" 2>&1 &
bridge_pid=$!
announced=""
for _ in $(seq 600); do
  announced=$(grep -oE 'test-bridge http://127\.0\.0\.1:[0-9]+/ token [0-9a-f]+' "$work/bridge.out" || true)
  [ -n "$announced" ] && break
  kill -0 "$bridge_pid" 2>/dev/null || fail "the installed program ended: $(cat "$work/bridge.out")"
  sleep 0.1
done
[ -n "$announced" ] || fail "the installed program's test bridge did not start: $(cat "$work/bridge.out")"
origin=$(awk '{print $2}' <<<"$announced")
token=$(awk '{print $4}' <<<"$announced")

curl -sf "${origin}index.html" -o "$work/index.html" || fail "the installed pages are not served"
cmp -s "$work/index.html" "$prefix/share/vandu/pages/index.html" || fail "the page served is not the installed one"
node --experimental-websocket --no-warnings "$here/bridge_call.mjs" "$origin" "$token" extension_dir integration_status \
  >"$work/answers" || fail "the bridge calls failed"
[ "$(sed -n 1p "$work/answers")" = "\"$prefix/share/vandu/extension\"" ] ||
  fail "extension_dir is not the installed folder: $(sed -n 1p "$work/answers")"
status=$(sed -n 2p "$work/answers")
[ "$(jq -r .hostPath <<<"$status")" = "$prefix/bin/vandu-native-host" ] || fail "the host is not the installed one: $status"
[ "$(jq -r .hostExists <<<"$status")" = true ] || fail "the installed host is not found: $status"
# The start-up registration pointed Chromium's link at the installed host.
for _ in $(seq 600); do
  [ -L "$work/home/.config/chromium/NativeMessagingHosts/com.quorvale.vandu.json" ] && break
  sleep 0.1
done
link="$work/home/.config/chromium/NativeMessagingHosts/com.quorvale.vandu.json"
[ "$(jq -r .path "$link")" = "$prefix/bin/vandu-native-host" ] || fail "the registration names another host: $(cat "$link")"
echo "ok: installed into $prefix"
