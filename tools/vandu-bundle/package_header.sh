#!/bin/sh
# A Vandu update package: this POSIX sh header, the line that ends it, then a tar.xz of the new
# installed tree (bin/vandu, bin/vandu-native-host, share/...). The running program starts it as
# `PACKAGE /P /UPDATE /R` and exits; the header waits for that exit, unpacks the tree beside the
# installed one, checks that the new program is the version it carries, swaps the two trees and,
# with /R, starts the new program in the background. On any failure the installed tree stays as it
# was and the header exits 1.
set -u
version='%%VANDU_VERSION%%'
package=$0
restart=no
for arg in "$@"; do
  case $arg in
    /R) restart=yes ;;
    /P | /UPDATE) ;;
    *) exit 2 ;;
  esac
done

# The program that started this package and its installed tree: two folders above its program
# file. The program also passes both, since it may be gone before this line runs.
parent=${VANDU_UPDATE_PARENT:-$PPID}
root=${VANDU_UPDATE_ROOT:-}
if [ -z "$root" ]; then
  exe=$(readlink "/proc/$parent/exe") || exit 1
  root=$(dirname "$(dirname "$exe")")
fi
case $root in
  /?*) ;;
  *) exit 1 ;;
esac
[ -d "$root" ] || exit 1

# Until the program has ended: a look every 200 ms, for at most 120 s.
looks=0
while kill -0 "$parent" 2>/dev/null; do
  state=$(sed -n 's/^.*) \(.\).*$/\1/p' "/proc/$parent/stat" 2>/dev/null)
  [ "$state" = Z ] && break
  looks=$((looks + 1))
  [ "$looks" -le 600 ] || exit 1
  sleep 0.2
done

new="$root.new"
old="$root.old"
fail() {
  rm -rf "$new"
  exit 1
}
rm -rf "$new"
mkdir "$new" || exit 1
start=$(awk '$0 == "__VANDU_PAYLOAD__" { print NR + 1; exit }' "$package")
[ -n "$start" ] || fail
tail -n +"$start" "$package" | tar -xJf - -C "$new" || fail
[ -x "$new/bin/vandu" ] || fail
found=$("$new/bin/vandu" --version </dev/null 2>/dev/null) || fail
[ "$found" = "$version" ] || fail

rm -rf "$old"
mv "$root" "$old" || fail
if ! mv "$new" "$root"; then
  mv "$old" "$root"
  fail
fi
rm -rf "$old"

if [ "$restart" = yes ]; then
  setsid "$root/bin/vandu" --background </dev/null >/dev/null 2>&1 &
fi
exit 0
