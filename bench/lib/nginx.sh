# Shared by the benchmark scripts: a free loopback port and an nginx of their own.
# Source it; it defines functions only.

# Prints a free TCP port on 127.0.0.1.
free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()'
}

# start_bench_nginx FOLDER PORT HTTP_LINES SERVER_LINES
# Writes FOLDER/nginx.conf (logs and temporary files inside FOLDER, listening on 127.0.0.1:PORT,
# HTTP_LINES added to the http block and SERVER_LINES to the server block), starts nginx in the
# background, sets nginx_pid and waits until it answers.
start_bench_nginx() {
  local folder="$1" port="$2" http_lines="$3" server_lines="$4"
  local user_line=""
  # Workers of a master started as root would drop to "nobody", which cannot read the folders.
  [[ "$(id -u)" == 0 ]] && user_line="user root;"
  mkdir -p "$folder"
  cat > "$folder/nginx.conf" <<CONF
$user_line
daemon off;
worker_processes 1;
pid $folder/nginx.pid;
error_log $folder/error.log warn;
events { worker_connections 256; }
http {
  default_type application/octet-stream;
  access_log off;
  client_body_temp_path $folder/body;
  proxy_temp_path $folder/proxy;
  fastcgi_temp_path $folder/fastcgi;
  uwsgi_temp_path $folder/uwsgi;
  scgi_temp_path $folder/scgi;
  sendfile on;
$http_lines
  server {
    listen 127.0.0.1:$port;
$server_lines
  }
}
CONF
  nginx -p "$folder" -c "$folder/nginx.conf" &
  nginx_pid=$!
  for _ in $(seq 100); do
    curl -s --noproxy '*' -o /dev/null "http://127.0.0.1:$port/" && return 0
    sleep 0.05
  done
  echo "nginx did not start" >&2
  exit 1
}

# self_signed_tls FOLDER TLS_PORT: makes FOLDER/cert.pem and FOLDER/key.pem, a certificate for
# 127.0.0.1 that clients trust as their only root, and prints the server lines that serve it on
# 127.0.0.1:TLS_PORT (for start_bench_nginx's SERVER_LINES).
self_signed_tls() {
  local folder="$1" tls_port="$2"
  mkdir -p "$folder"
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 1 -subj "/CN=127.0.0.1" \
    -addext "subjectAltName=IP:127.0.0.1" -addext "basicConstraints=critical,CA:TRUE" \
    -keyout "$folder/key.pem" -out "$folder/cert.pem" 2>/dev/null
  printf '    listen 127.0.0.1:%s ssl;\n    ssl_certificate %s;\n    ssl_certificate_key %s;\n' \
    "$tls_port" "$folder/cert.pem" "$folder/key.pem"
}

# Stops the nginx that start_bench_nginx started, if any (safe to call again).
stop_bench_nginx() {
  if [[ -n "${nginx_pid:-}" ]]; then
    kill "$nginx_pid" 2>/dev/null || true
    wait "$nginx_pid" 2>/dev/null || true
    nginx_pid=""
  fi
}

# random_file PATH MIB: writes MIB MiB of random bytes to PATH and prints their SHA-256.
random_file() {
  head -c "$(($2 * 1024 * 1024))" /dev/urandom > "$1"
  sha256sum "$1" | cut -d' ' -f1
}

# The built vandu-fetch of build folder $2 in checkout $1, or a message and exit.
vandu_fetch_program() {
  local program="$1/$2/tools/vandu-fetch/vandu-fetch"
  [[ -x "$program" ]] || { echo "build vandu-fetch first: cmake --build $2 --target vandu-fetch" >&2; exit 1; }
  printf '%s\n' "$program"
}

# measure_process FOLDER COMMAND...: runs the command under GNU time (its output dropped, its
# errors kept in FOLDER/stderr and shown when it fails, which ends the script) and prints
# "wall cpu peak_kib", cpu being user + system seconds.
measure_process() {
  local folder="$1"
  shift
  local stats="$folder/stats" wall user sys peak
  /usr/bin/time -f "%e %U %S %M" -o "$stats" "$@" >/dev/null 2>"$folder/stderr" || { cat "$folder/stderr" >&2; exit 1; }
  read -r wall user sys peak < "$stats"
  echo "$wall $(python3 -c "print(round($user + $sys, 2))") $peak"
}

# Exits with a message naming the first of the given programs that is not installed.
require_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
  done
}
