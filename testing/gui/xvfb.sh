# Starts a virtual X server on a display of its own; sourced by the scripts that need one (POSIX sh).
#   start_xvfb FOLDER SCREEN      e.g. start_xvfb "$scratch" 1920x1080x24
# sets `display` (the number) and `xvfb_pid`, or prints why and returns 1. The caller stops the
# server (kill "$xvfb_pid").
#
# The server never resets (-noreset): by default it resets each time its last client leaves, and
# the reset drops a client that connected meanwhile and had not yet been answered, whose display
# then "cannot open" while the server runs; the readiness probe below is such a last client, and
# so is each program a test starts and stops in turn.
#
# The number is chosen here, under one lock for every script of this kind, and never by the
# server's own -displayfd search: a server searching that way tries each taken number in turn,
# and each try unlinks the socket file /tmp/.X11-unix/XN of the live server that has it and then
# removes its own, so that server is left without its socket file (clients then "cannot open
# display" while it runs, seen under load with many servers starting side by side). A number is
# free when neither its lock file nor its socket file is there; the lock is held until the new
# server lets a client in, so no two scripts take one number.
start_xvfb() {
  _xvfb_folder=$1
  _xvfb_screen=$2
  display=""
  xvfb_pid=""
  exec 8>/tmp/vandu-xvfb-displays.lock
  flock -w 120 8 || { echo "start_xvfb: the display lock was not free within 120 s" >&2; exec 8>&-; return 1; }
  _xvfb_n=20
  while [ "$_xvfb_n" -lt 1000 ]; do
    if [ ! -e "/tmp/.X$_xvfb_n-lock" ] && [ ! -e "/tmp/.X11-unix/X$_xvfb_n" ]; then
      # (The server must not hold the lock: it would keep it for as long as it runs.)
      Xvfb ":$_xvfb_n" -screen 0 "$_xvfb_screen" -nolisten tcp -noreset 2>"$_xvfb_folder/xvfb.log" 8>&- &
      xvfb_pid=$!
      _xvfb_try=0
      while [ "$_xvfb_try" -lt 600 ]; do
        # Ours once the display's lock file names it and a client gets in.
        if [ "$(tr -d ' \n' 2>/dev/null <"/tmp/.X$_xvfb_n-lock")" = "$xvfb_pid" ] &&
          xdpyinfo -display ":$_xvfb_n" >/dev/null 2>&1; then
          display=$_xvfb_n
          exec 8>&-
          return 0
        fi
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
        _xvfb_try=$((_xvfb_try + 1))
      done
      # That number was taken meanwhile by a server of another kind, or the server hung: the next.
      kill "$xvfb_pid" 2>/dev/null || true
      wait "$xvfb_pid" 2>/dev/null || true
      xvfb_pid=""
    fi
    _xvfb_n=$((_xvfb_n + 1))
  done
  exec 8>&-
  echo "start_xvfb: no X server started; its last words:" >&2
  tail -n 5 "$_xvfb_folder/xvfb.log" >&2 2>/dev/null || true
  return 1
}
