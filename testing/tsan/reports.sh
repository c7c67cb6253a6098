# Sourced by the test runners that start our programs (testing/gui/run-gui-test, the pages'
# scenarios in app/ui/run-tests.sh). Under the thread checker (the tsan preset sets TSAN_OPTIONS):
# the desktop's libraries (GLib, GIO, GTK, Pango, X11, WebKitGTK and its JavaScriptCore,
# fontconfig) are Debian's builds, without it. They hand memory between their own threads (GIO's
# D-Bus worker, GLib's pools and queues, WebKit's threads and allocator) ordered by futexes and
# atomics the checker cannot see, so their calls of the C library's malloc, realloc, free, memcpy
# and memset look unordered. Those calls from uninstrumented code are not checked; their locks
# still are, and so is every access of our own code (where our work crosses threads through a
# GLib main loop it carries an order of its own: app/glib/posted_work.hpp).
# Each checked process (the test program, and the programs it starts: `vandu`, which ends with
# _Exit and so never sets an exit code of its own for a report) writes its reports to a file of
# its own under the given folder; any such file fails the run, and is shown.

tsan_reports=""

# tsan_reports_begin FOLDER: under TSAN_OPTIONS, every process started from here on reports into
# FOLDER (made here).
tsan_reports_begin() {
  if [ -n "${TSAN_OPTIONS+set}" ]; then
    tsan_reports="$1"
    mkdir -p "$tsan_reports"
    export TSAN_OPTIONS="${TSAN_OPTIONS}:ignore_noninstrumented_modules=1:log_path=$tsan_reports/report"
  fi
}

# tsan_reports_end NAME STATUS: shows every report (NAME is the runner's, for the lines), and
# prints the run's status: STATUS, or 1 when a report came and STATUS was 0.
tsan_reports_end() {
  local name=$1 status=$2 report
  if [ -n "$tsan_reports" ] && [ -n "$(ls -A "$tsan_reports")" ]; then
    for report in "$tsan_reports"/*; do
      echo "$name: the thread checker's report of process ${report##*.}:" >&2
      cat "$report" >&2
    done
    echo "$name: the thread checker reported in $(ls -A "$tsan_reports" | wc -l) process(es)" >&2
    [ "$status" -ne 0 ] || status=1
  fi
  echo "$status"
}
