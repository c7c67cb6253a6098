#!/bin/sh
# The update package made by vandu-bundle, run for real: it waits for the program that started it,
# swaps in the new tree and starts it in the background; a payload of the wrong version or a
# damaged one leaves the installed tree as it was.
set -eu
bundle=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
expect() {  # expect DESCRIPTION ACTUAL WANTED
  if [ "$2" = "$3" ]; then echo "ok: $1"; else echo "FAIL: $1: got '$2', wanted '$3'"; failures=$((failures + 1)); fi
}
# Waits at most 20 s for the file to exist.
wait_for() {
  looks=0
  while [ ! -e "$1" ] && [ "$looks" -lt 200 ]; do looks=$((looks + 1)); sleep 0.1; done
}

# A tree whose program prints VERSION for --version and, started with --background, writes
# "background VERSION" into $work/started.
make_tree() {  # make_tree DIR VERSION
  mkdir -p "$1/bin" "$1/share/vandu"
  cat >"$1/bin/vandu" <<SCRIPT
#!/bin/sh
case "\$1" in
  --version) echo "$2" ;;
  --background) echo "background $2" >"$work/started.tmp" && mv "$work/started.tmp" "$work/started" ;;
esac
SCRIPT
  chmod 0755 "$1/bin/vandu"
  # A program file with a packaging marker never rewritten.
  printf 'ELF...VANDU-PACKAGE-MARKER:v1:---\000...' >"$1/bin/vandu-native-host"
  chmod 0755 "$1/bin/vandu-native-host"
  echo "$2" >"$1/share/vandu/version.txt"
}

make_tree "$work/v110" 1.1.0
make_tree "$work/wrong" 9.9.9
"$bundle" make "$work/v110" 1.1.0 "$work/vandu-1.1.0-linux-x86_64.run" >/dev/null
"$bundle" make "$work/wrong" 1.1.0 "$work/wrong.run" >/dev/null
expect "the tree given is left unmarked" "$(grep -c 'MARKER:v1:---' "$work/v110/bin/vandu-native-host")" 1
expect "the package is runnable" "$(test -x "$work/vandu-1.1.0-linux-x86_64.run" && echo yes)" yes
expect "a version with shell characters is refused" "$("$bundle" make "$work/v110" '1;rm' "$work/x.run" 2>/dev/null || echo refused)" refused

# 1. Started by the installed program (its exe two folders below the root), which then ends.
make_tree "$work/inst" 1.0.9
cp /bin/sh "$work/inst/bin/launcher"
mkfifo "$work/go"
"$work/inst/bin/launcher" -c '"$1" /P /UPDATE /R & echo $! >"$3.tmp"; mv "$3.tmp" "$3"; read line <"$2"' launcher \
  "$work/vandu-1.1.0-linux-x86_64.run" "$work/go" "$work/package.pid" &
launcher=$!
# The package in its wait for the program (a pause of 200 ms is its child): it has noted its parent.
wait_for "$work/package.pid"
looks=0
while ! ps -o comm= --ppid "$(cat "$work/package.pid")" | grep -q sleep && [ "$looks" -lt 200 ]; do
  looks=$((looks + 1))
  sleep 0.1
done
# While the program runs, the package waits: nothing is unpacked yet.
expect "nothing swapped while the program runs" "$(cat "$work/inst/share/vandu/version.txt")" 1.0.9
echo go >"$work/go"
wait "$launcher"
wait_for "$work/started"
expect "the new tree is installed" "$("$work/inst/bin/vandu" --version)" 1.1.0
expect "the new program started in the background" "$(cat "$work/started")" "background 1.1.0"
expect "no old tree stays" "$(test -e "$work/inst.old" || echo gone)" gone
expect "no new tree stays" "$(test -e "$work/inst.new" || echo gone)" gone
expect "program files carry RUN" "$(grep -c 'MARKER:v1:RUN' "$work/inst/bin/vandu-native-host")" 1

# 2. A payload whose program is another version: the installed tree stays.
true &
ended=$!
wait "$ended"
status=0
VANDU_UPDATE_PARENT=$ended VANDU_UPDATE_ROOT="$work/inst" "$work/wrong.run" /P /UPDATE /R || status=$?
expect "a wrong version fails" "$status" 1
expect "a wrong version leaves the tree" "$("$work/inst/bin/vandu" --version)" 1.1.0
expect "a wrong version leaves no new tree" "$(test -e "$work/inst.new" || echo gone)" gone

# 3. A damaged payload: the same.
head -c 2000 "$work/vandu-1.1.0-linux-x86_64.run" >"$work/cut.run"
chmod 0755 "$work/cut.run"
status=0
VANDU_UPDATE_PARENT=$ended VANDU_UPDATE_ROOT="$work/inst" "$work/cut.run" /P /UPDATE /R || status=$?
expect "a damaged payload fails" "$status" 1
expect "a damaged payload leaves the tree" "$(cat "$work/inst/share/vandu/version.txt")" 1.1.0
expect "a damaged payload leaves no new tree" "$(test -e "$work/inst.new" || echo gone)" gone

# 4. mark: the marker of a file in place.
printf 'xxVANDU-PACKAGE-MARKER:v1:---\000yy' >"$work/program"
"$bundle" mark "$work/program" >/dev/null
expect "mark writes RUN" "$(grep -c 'MARKER:v1:RUN' "$work/program")" 1
expect "a file without a marker is refused" "$("$bundle" mark "$work/inst/share/vandu/version.txt" 2>/dev/null || echo refused)" refused

[ "$failures" = 0 ]
